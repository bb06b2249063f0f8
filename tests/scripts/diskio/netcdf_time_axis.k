// korvale
// 10^6 steps of 1e-5 s: ncdump, printing doubles with 17 digits, shows a
// million times, each greater than the one before and each within 1e-9 of
// i * 1e-5 (a float sum would be off by about 1e-3 by the end; check_axis.awk
// compares with the formula).
setclock 0 1e-5
create neutral /a
create diskio /d -filename t.nc -fileformat netcdf -accessmode w
addmsg /a /d SAVE x
addmsg /a /d SAVE y
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 1000000
delete /d
sh "ncdump -p 9,17 -v SimulationTime t.nc | awk -v dt=0.00001 -f $TESTDIR/check_axis.awk"
