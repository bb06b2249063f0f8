//korvale
// An element-stack entry whose element has since been deleted (here by the
// replacement of its parent, a same-named sibling, and by a plain delete)
// must never come back as the working element: like the working element
// itself, it falls back to the root. So pope prints "/" both times, the
// element made next goes under the root as /kid, and the messages between
// /keep and /kid survive the reclaim, each direction once. (Were the deleted
// /q/r to become the working element again, kid would be made inside the
// deleted subtree and freed by reclaim with its messages still held by
// /keep: the sanitizer build reports the freed element.)
create neutral /keep
addmsgdef /keep IN v
create neutral /q
create neutral /q/r
ce /q/r
pushe /q/r
create neutral /q
pope
create neutral /d
ce /d
pushe /keep
delete /d
pope
create neutral kid
addmsgdef kid IN v
addmsg /keep kid IN x
addmsg kid /keep IN x
reclaim
echo {getmsg /keep -count} {getmsg /keep -outgoing -count}
echo {getmsg /keep -source 0} {getmsg /keep -outgoing -destination 0}
