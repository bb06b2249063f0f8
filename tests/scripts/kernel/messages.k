//korvale
// Messages between neutral elements, whose message types come from addmsgdef.
// /b accepts VOLTAGE (numbered 1: one above an empty list), PAIR (-type 6)
// and NEXT (7: one above the highest). Slots read x = 0.5 and y = 2 of /a,
// the text "label" and the number 0.1, which is kept in single precision and
// shows as 0.1 with "%g". Messages are numbered in creation order and
// renumbered after a deletion. 21 slot words report the slot limit once.
create neutral /a
create neutral /b
create neutral /c
addmsgdef /b VOLTAGE Vm
addmsgdef /b PAIR first second -type 6
addmsgdef /b NEXT
setfield /a x 0.5 y 2
addmsg /a /b VOLTAGE x
addmsg /a /b PAIR y *label
addmsg /c /b VOLTAGE 0.1
showmsg /b
showmsg /a
echo {getmsg /b -count} {getmsg /a -outgoing -count} {getmsg /c -outgoing -count}
echo {getmsg /b -type 1} {getmsg /b -source 2} {getmsg /a -outgoing -destination 1}
echo {getmsg /b -slot 1 0} {getmsg /b -slot 1 1} {getmsg /b -slot 2 0}
echo {getmsg /b -find /c VOLTAGE} {getmsg /b -find /a PAIR} {getmsg /b -find /c PAIR}
getmsg /b -type 5
addmsg /a /b VOLTAGE x y
addmsg /a /b NOSUCH x
addmsg /a /b PAIR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21
echo {getmsg /b -count}
deletemsg /b 0
echo {getmsg /b -count}
deletemsg /b 0 -find /c VOLTAGE
deletemsg /b 0 -find /c VOLTAGE
showmsg /b
addmsgdef /b PAIR u v
addmsgdef /b OTHER -type 7
