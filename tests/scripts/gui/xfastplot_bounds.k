//korvale
// A fast plot fed from arrays outside the source's record reads no more
// values than they hold, whatever count the message names. Expected: the
// sizes come from the tables' own definitions: TABCREATE 49 makes 50
// entries, so from entry 45 on there are 5; a table2D of TABCREATE 3 .. 4
// has rows of 5 entries, so from [2][1] on there are 4. The count still
// sets the number of points (60, then 10, then 20).
str path = {getenv TESTDIR} @ "/../../../startup ."
setenv SIMPATH {path}
create xform /f
create xfastplot /f/fp
addtask Simulate /f/fp -action PROCESS
setclock 0 1
create table /tab
call /tab TABCREATE 49 0 1
addmsg /tab /f/fp WAVEPLOT table->table[0] *60
reset
echo {getfield /f/fp npts}
step 2
deletemsg /f/fp 0 -in
addmsg /tab /f/fp WAVEPLOT table->table[45] *10
reset
echo {getfield /f/fp npts}
step 2
deletemsg /f/fp 0 -in
create table2D /t2
call /t2 TABCREATE 3 0 1 4 0 1
addmsg /t2 /f/fp WAVEPLOT table->table[2][1] *20
reset
echo {getfield /f/fp npts}
step 2
// a whole table and a count that fits: nothing to say
deletemsg /f/fp 0 -in
addmsg /tab /f/fp WAVEPLOT table->table[0] *50
reset
echo {getfield /f/fp npts}
step 2
// NPLOT runs past the end are cut without a word
deletemsg /f/fp 0 -in
addmsg /tab /f/fp NPLOT table->table[48] *30 *0
reset
step 2
echo done
