// korvale
// Refusals of the table element: a TABCREATE that cannot make its table
// leaves the element without one (and stepping it is safe: TAB_IO with no
// table gives the empty product plus the empty sum, 1); a TAB_LOOP played
// in time over a zero-width table is refused at RESET and its output left
// alone; TABOP over no entries warns and leaves the output; TAB_LOOP with
// stepsize 0 on a table over [1, 3] (entries x) plays it from its first
// entry with period 2: at time 5 the position is 1 + (5 mod 2) = 2.
setclock 0 1
create table /t
call /t TABCREATE -5 0 1
echo alloced {getfield /t alloced}
addtask Simulate /t -action PROCESS
reset
step
echo io {getfield /t output}
create table /z
call /z TABCREATE 4 1 1
setfield /z step_mode 1
addtask Simulate /z -action PROCESS
reset
step
echo loop {getfield /z output}
create table /one
call /one TABCREATE 0 0 1
setfield /one output 7
call /one TABOP a
echo none {getfield /one output}
create table /p
call /p TABCREATE 4 1 3
setfield /p table =i,0.5
setfield /p table =+,1
setfield /p step_mode 1
addtask Simulate /p -action PROCESS
reset
step 5
step
echo played {getfield /p output}
