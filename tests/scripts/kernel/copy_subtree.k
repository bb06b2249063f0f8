//korvale
// Copy of a subtree with the messages inside it. /a holds s and d; s -> d
// (IN, constant 0.5) runs inside /a, s -> /c (IN, 0.25) leaves it.
// copy /a /b (/b exists) gives /b/a with s and d in pre-order; the copy of s
// sends one message, to the copy of d, reading 0.5; /c keeps its single
// message from /a/s, and /a/s still sends two.
// copy /a /n -repeat 2 (no /n, but / exists) names the copies n, with
// consecutive indices from 0: /n and /n[1], each with its own s -> d.
// copy /a[0] /b/a -repeat 0 makes nothing.
create neutral /a
create neutral /a/s
create neutral /a/d
create neutral /c
create neutral /b
addmsgdef /a/d IN v
addmsgdef /c IN v
addmsg /a/s /a/d IN 0.5
addmsg /a/s /c IN 0.25
copy /a /b
echo {el /b/##[]}
echo {getmsg /b/a/d -count} {getmsg /b/a/d -source 0} {getmsg /b/a/d -slot 0 0}
echo {getmsg /b/a/s -outgoing -count} {getmsg /b/a/s -outgoing -destination 0}
echo {getmsg /c -count} {getmsg /c -source 0} {getmsg /a/s -outgoing -count}
copy /a /n -repeat 2
echo {el /#[]}
echo {getmsg /n[1]/d -source 0} {getmsg /n/d -source 0} {getmsg /c -count}
copy /a /b/a -repeat 0
echo {el /b/a/#[]}
