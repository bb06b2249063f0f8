// korvale
// A netCDF diskio element with two SAVE messages, a char variable with an
// attribute and a float64 variable fed by a message, over 100 steps of 0.01.
// ncdump (the netCDF tools, not this program) shows SimulationTime UNLIMITED
// with 100 records, the two float columns, the positions (1,2,3) and
// (4,5,6) given below, and the last times 0.82 .. 0.99 = i * 0.01. Read back,
// every variable and attribute is a child again; "hello" and "mV" come back,
// and looking up v: x of /a was 1 for steps 1-50 (times 0 .. 0.49) and 11
// from time 0.5 on.
setclock 0 0.01
create neutral /a
setfield /a x 1 y 2 z 3
create neutral /b
setfield /b x 4 y 5 z 6
create diskio /d -filename out.nc -fileformat netcdf -accessmode w
create variable /d/label -datatype char8 -domain labellen -size 10 -value hello
create metadata /d/label/units -value mV
create variable /d/v -datatype float64
addmsg /a /d SAVE x
addmsg /b /d SAVE y
addmsg /a /d/v SAVE x
addtask Simulate /##[CLASS=output] -action PROCESS
reset
le /d
showfield /d/label value size
step 50
setfield /a x 11
step 50
delete /d
sh "ncdump -h out.nc"
sh "ncdump -v SimulationTime out.nc | tail -3"
echo read back
create diskio /r -filename out.nc
le /r
le /r/label
showfield /r/label value
showfield /r/label/units value
setfield /r/v input 0.5
showfield /r/v output
setfield /r/v input 0.49
showfield /r/v output
