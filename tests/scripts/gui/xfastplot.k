//korvale
// The fast plot's fields and its checks of the messages bound at RESET.
// Expected: the defaults of a new plot (32 points, x 0..32, y 0..1), the
// element type's own messages, the WAVEPLOT count (50) taken as the number
// of points, a refused npts of 0, xmax kept as given, and the numbers a
// channel saved after the plot.
str path = {getenv TESTDIR} @ "/../../../startup ."
setenv SIMPATH {path}
create xform /f
create xfastplot /f/fp
echo {getfield /f/fp npts} {getfield /f/fp xmin} {getfield /f/fp xmax} {getfield /f/fp ymin} {getfield /f/fp ymax}
echo {getfield /f/fp lborder} {getfield /f/fp rborder} {getfield /f/fp tborder} {getfield /f/fp bborder} {getfield /f/fp enabled} {getfield /f/fp nnewpts}
addtask Simulate /f/fp -action PROCESS
setclock 0 1
// no messages at all
reset
step 2
// a float field as the source
create xdialog /f/d
addmsg /f/d /f/fp NPLOT fvalue *1 *0
reset
step 1
deletemsg /f/fp 0 -in
// a whole waveform of 50 values
create table /tab
call /tab TABCREATE 49 0 1
addmsg /tab /f/fp WAVEPLOT table->table[0] *50
reset
echo {getfield /f/fp npts}
step 3
// roll asks for NPLOT alone
setfield /f/fp roll_flag 1
reset
setfield /f/fp roll_flag 0
// both NPLOT and WAVEPLOT
create compartment /c
addmsg /c /f/fp NPLOT Vm *1 *0
reset
setfield /f/fp npts 0
echo {getfield /f/fp npts}
setfield /f/fp xmax -5
echo {getfield /f/fp xmax}
setfield /f/fp rborder 7 title Trace
echo {getfield /f/fp rborder} {getfield /f/fp title}
// an empty save record: the channel after the plot gets its own back
create hh_channel /z
setfield /z X 0.375 Y 0.75
save /f/fp,/z plot.sav
setfield /z X 9 Y 9
restore plot.sav
echo {getfield /z X} {getfield /z Y}
copy /f/fp /f/fp2
echo {exists /f/fp2}
delete /f
echo {exists /f/fp}
