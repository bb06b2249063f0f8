// korvale
// Data read back through a diskio element feeds other elements: an FMT1 file
// of two columns, x = 1 and y = 2 of /a, read back, sends val[0][1] (2) to an
// asc_file. `val` itself holds a pointer: its slot is refused with the
// message library's "Unknown data type" (type code 0) and reads 0. An index
// past the two columns (val[0][5]) or past the one row (val[1][0]) names no
// field. The messages are added before the first RESET: the frame exists
// as soon as the file is opened. The asc_file's rows: time, 2, 0 at t = 0
// and t = 0.5.
setclock 0 0.5
create neutral /a
setfield /a x 1 y 2 z 3
create diskio /d -filename two.fmt -accessmode w -fileformat FMT1
addmsg /a /d SAVE x
addmsg /a /d SAVE y
addtask Simulate /d -action PROCESS
reset
step 3
delete /d
deletetasks
create diskio /r -filename two.fmt -fileformat FMT1
create asc_file /o
setfield /o filename o.txt leave_open 1
addtask Simulate /r -action PROCESS
addtask Simulate /o -action PROCESS
addmsg /r /o SAVE val[0][1]
addmsg /r /o SAVE val
addmsg /r /o SAVE val[0][5]
addmsg /r /o SAVE val[1][0]
reset
step 2
delete /o
sh "cat o.txt"
