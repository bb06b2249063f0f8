// korvale
// The table element's step modes and TABOP, with values worked by hand:
// a delay line of 3 entries gives each input 3 steps later; a recorder of
// 5 entries keeps the first five inputs; a spike recorder with threshold 0
// records the times of upward crossings; TABOP on entries 1 2 3 4 9 (xdivs
// 4, the last entry not used): mean 2.5, min 1, max 4, range (min - max) -3, slope
// (9 - 1)/(1 - 0) = 8, root of the sum of squares of 3 and 4 = 5.
setclock 0 1
create table /src
create table /d
call /d TABCREATE 3 0 1
setfield /d step_mode 6
addmsg /src /d INPUT output
create table /rec
call /rec TABCREATE 5 0 1
setfield /rec step_mode 3
addmsg /src /rec INPUT output
create table /sp
call /sp TABCREATE 4 0 1
setfield /sp step_mode 4 stepsize 0
addmsg /src /sp INPUT output
addtask Simulate /d -action PROCESS
addtask Simulate /rec -action PROCESS
addtask Simulate /sp -action PROCESS
reset
setfield /sp input -1
str line = ""
int k
float v
for (k = 1; k <= 7; k = k + 1)
  // the source's output is set by hand each step: 1, 2, 3, ...
  setfield /src output {k}
  step
  line = line @ " " @ {getfield /d output}
end
echo delay {line}
echo rec {getfield /rec output} {getfield /rec table->table[0]} {getfield /rec table->table[4]} {getfield /rec table->table[5]} {getfield /rec table->xmax}
// spike recorder: inputs -1 1 2 -1 1 0 1 at times 7 .. 13 after a reset
reset
setfield /sp input -1
str seq = "-1 1 2 -1 1 0 1"
for (k = 1; k <= 7; k = k + 1)
  setfield /src output {getarg {arglist {seq}} -arg {k}}
  step
end
echo spikes {getfield /sp output} {getfield /sp table->table[0]} {getfield /sp table->table[1]}
// TABOP
create table /s
call /s TABCREATE 4 0 1
setfield /s table->table[0] 1 table->table[1] 2 table->table[2] 3 table->table[3] 4 table->table[4] 9
call /s TABOP a
echo mean {getfield /s output}
call /s TABOP m
echo min {getfield /s output}
call /s TABOP M
echo max {getfield /s output}
call /s TABOP r
echo range {getfield /s output}
// entries 2 and 3 only (x from 0.5 to 1 maps onto 2 .. 4): 3 - 4 = -1
call /s TABOP r 0.5 1
echo part range {getfield /s output}
call /s TABOP s
echo slope {getfield /s output}
setfield /s table->table[0] 3 table->table[1] 4
call /s TABOP S 0 0.5
echo norm {getfield /s output}
call /s TABOP a 0.3 0.4
echo same {getfield /s input} {getfield /s output}
call /s TABOP a 0 1 9
call /s TABOP x
// mode 0 without a table: an empty product plus an empty sum
create table /io
addtask Simulate /io -action PROCESS
reset
step
echo io {getfield /io output}
