//korvale
// Forwarded messages: /c gets a second incoming link to the data that /b's
// message 0 reads (x = 1.5 and z = -4 of /src), marked "(forwarded)"; only
// deleteforwmsg removes it, and deleting the source removes it too. Then a
// wildcard list of three sources to two destinations makes six messages,
// destination by destination and, for each, the sources in list order.
create neutral /src
create neutral /b
create neutral /c
create neutral /n
addmsgdef /b PAIR p q
addmsgdef /c PAIR p q
addmsgdef /c OTHER p
setfield /src x 1.5 z -4
addmsg /src /b PAIR x z
addforwmsg /b 0 /c
showmsg /c
echo {getmsg /src -outgoing -count} {getmsg /c -slot 0 1} {getmsg /c -source 0}
deletemsg /c 0
addforwmsg /b 0 /n
addforwmsg /b 3 /c
deleteforwmsg /b 0 /c
echo {getmsg /c -count}
deleteforwmsg /b 0 /c
addforwmsg /b 0 /c
delete /src
echo {getmsg /b -count} {getmsg /c -count}
create neutral /w
create neutral /w/s1
create neutral /w/s2
create neutral /w/s3
create neutral /w/d1
create neutral /w/d2
addmsgdef /w/d1 V v
addmsgdef /w/d2 V v
addmsg /w/s# /w/d# V x
echo {getmsg /w/d1 -source 0} {getmsg /w/d1 -source 1} {getmsg /w/d1 -source 2}
echo {getmsg /w/d2 -source 0} {getmsg /w/d2 -source 1} {getmsg /w/d2 -source 2}
echo {getmsg /w/s2 -outgoing -destination 0} {getmsg /w/s2 -outgoing -destination 1}
