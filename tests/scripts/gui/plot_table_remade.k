//korvale
// Plots fed from a table's entries follow the table when it is made anew
// (TABCREATE makes new entry arrays) between steps, larger or smaller.
// Expected: the values are the entries set here; an entry the smaller table
// no longer has adds no point (the PLOT's count stays) and leaves a
// waveform's place as it was.
str path = {getenv TESTDIR} @ "/../../../startup ."
setenv SIMPATH {path}
create xform /f
create xgraph /f/g
xshow /f
setclock 0 1
addtask Simulate /##[CLASS=output] -action PROCESS
create table /tab
call /tab TABCREATE 9 0 1
setfield /tab table->table[0] 1.5 table->table[1] 2.5 table->table[2] 3.5 table->table[5] 4.5
addmsg /tab /f/g PLOT table->table[5] *v *red
addmsg /tab /f/g WAVEPLOT table->table[0] *w *blue
addmsg /tab /f/g WAVEPLOT table->table[1] *w *blue
addmsg /tab /f/g WAVEPLOT table->table[2] *w *blue
reset
step 1
function show
  echo {getfield /f/g/v npts} {getfield /f/g/v ypts->table[{{getfield /f/g/v npts} - 1}]} : {getfield /f/g/w ypts->table[0]} {getfield /f/g/w ypts->table[1]} {getfield /f/g/w ypts->table[2]}
end
show
// larger
call /tab TABCREATE 100 0 1
setfield /tab table->table[0] 10 table->table[1] 20 table->table[2] 30 table->table[5] 50
step 1
show
// smaller: entries 0 and 1 only
call /tab TABCREATE 1 0 1
setfield /tab table->table[0] -1 table->table[1] -2
step 1
show
// larger again
call /tab TABCREATE 20 0 1
setfield /tab table->table[0] 7 table->table[1] 8 table->table[2] 9 table->table[5] 6
step 1
show
// re-made before a reset: the reset and the steps after it find it too
call /tab TABCREATE 6 0 1
setfield /tab table->table[0] 0.25 table->table[1] 0.5 table->table[2] 0.75 table->table[5] 0.125
reset
step 1
show
echo done
