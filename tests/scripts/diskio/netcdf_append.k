// korvale
// With append set, deleting the first of three SAVE messages and resetting
// retires the pair of the highest index: the file's variable
// autoSAVE_diskio-_2 and global attribute auto3-DPosSAVE_diskio-_2 (position
// (7,8,9) of /c) take the name autoinactiveSAVE_diskio; the rebuild makes
// the pairs 0 and 1 for the two remaining messages (the positions of /b and
// /c now). The record dimension holds the 2 + 2 steps. A text file opened
// with mode a is read instead, refused, and left as it was.
create neutral /a
setfield /a x 1 y 2 z 3
create neutral /b
setfield /b x 4 y 5 z 6
create neutral /c
setfield /c x 7 y 8 z 9
create diskio /d -filename app.nc -fileformat netcdf -accessmode w
addmsg /a /d SAVE x
addmsg /b /d SAVE x
addmsg /c /d SAVE x
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 2
setfield /d append 1
deletemsg /d 0 -incoming
reset
le /d
step 2
delete /d
sh "ncdump -h app.nc"
sh "echo not netcdf > plain.txt"
create diskio /p -filename plain.txt -fileformat netcdf -accessmode a
sh "cat plain.txt"
