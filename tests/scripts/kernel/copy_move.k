//korvale
// Replacing a same-named sibling, and moving.
// copy /a /b onto an existing /b/a warns and replaces it through the delete
// path: the message from /o into /b/a/k goes with it (/o sends none) and
// the working element, /b/a/k, falls back to the root.
// copy /s / takes the source's own name and place: it warns, and the copy
// keeps the internal message t -> u of the source it replaced.
// move /a /b gives /b/a with its message to /c kept (the one message /c
// has) and replaces the copy made there before, with a warning; /a is gone.
// move /b/a /z[2] renames it z with index 2 under the root.
create neutral /a
create neutral /a/x
create neutral /b
create neutral /b/a
create neutral /b/a/k
create neutral /o
create neutral /c
addmsgdef /b/a/k IN v
addmsgdef /c IN v
addmsg /o /b/a/k IN 1
addmsg /a/x /c IN 2
ce /b/a/k
copy /a /b
pwe
echo {getmsg /o -outgoing -count} {el /b/##[]}
create neutral /s
create neutral /s/t
create neutral /s/u
addmsgdef /s/u IN v
addmsg /s/t /s/u IN 3
copy /s /
echo {el /s/#[]} {getmsg /s/u -source 0} {getmsg /s/u -slot 0 0}
move /a /b
echo {exists /a} {el /b/##[]} {getmsg /c -count}
move /b/a /z[2]
echo {el /#[]}
echo {el /z[2]/##[]} {getmsg /c -source 0}
