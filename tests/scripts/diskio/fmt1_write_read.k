// korvale
// A diskio element in mode w beside a disk_out with the same three SAVE
// messages writes the same FMT1 bytes (cmp prints nothing when the files are
// equal). Read back, the file gives one child per column and position, the
// positions (1,2,3), (4,5,6), (0,0,0) set below, and a message from
// val[0][1] carries column 1: the y of /b, 5 for frames 0-2 and 9 from frame
// 3 on (set before the fourth step). A message added after RESET is refused
// with the library's text. A missing file in mode r is reported, no element
// is made, and no file appears (the second attempt reports the same).
setclock 0 0.5
create neutral /a
setfield /a x 1 y 2 z 3
create neutral /b
setfield /b x 4 y 5 z 6
create neutral /c
create diskio /d -filename out.fmt -accessmode w -fileformat FMT1
create disk_out /o
setfield /o filename ref.fmt leave_open 1
addmsg /a /d SAVE x
addmsg /b /d SAVE y
addmsg /c /d SAVE z
addmsg /a /o SAVE x
addmsg /b /o SAVE y
addmsg /c /o SAVE z
addtask Simulate /##[CLASS=output] -action PROCESS
reset
le /d
showfield /d/autoSAVE_diskio[2] datatype
setfield /d/autoSAVE_diskio[2] datatype int16
addmsg /c /d SAVE x
step 3
setfield /b y 9
step 3
delete /o
delete /d
cmp out.fmt ref.fmt
echo read back
create diskio /r -filename out.fmt
le /r
echo {getfield /r fileformat} {getfield /r accessmode}
showfield /r xpts
create table /tb
call /tb TABCREATE 10 0 10
deletetasks
addtask Simulate /r -action PROCESS
addtask Simulate /tb -action PROCESS
reset
showfield /r ypts
addmsg /r /tb INPUT val[0][1]
echo {getfield /r start_time} {getfield /r dt} {getfield /r ny}
step 1
echo {getfield /tb input}
step 2
echo {getfield /tb input}
step 1
echo {getfield /tb input}
showfield /r/autoSAVE_diskio[1] value[2] value[5]
delete /r
echo missing
create diskio /m -filename missing.fmt
create diskio /m -filename missing.fmt
le /
