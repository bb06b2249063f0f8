// korvale
// par_asc_file places each value in the column its index names; a
// negative index is refused. res_asc_file writes a line only when more than
// time_res has passed since its last line or a value moved by more than
// value_res from the last line. Expected lines worked out by hand, dt 0.1:
// time_res 0.95 with a constant value gives lines at 0, 1, 2, 3 (at 0.9 only
// 0.9 has passed); with time_res 10 and value_res 0.5 the steps 1 -> 1.6
// (moved 0.6) and 1.6 -> 2.2 write, 1.6 -> 1.9 (0.3) does not; time_res 0
// writes every step; 101 SAVE messages give 101 columns; a message added
// after RESET widens the row (its last value counts as 0).
setclock 0 0.1
create neutral /s1
setfield /s1 x 1 y 5
create neutral /s2
setfield /s2 x 0 y 7
create par_asc_file /p
setfield /p filename par.txt
addmsg /s1 /p SAVE x y
addmsg /s2 /p SAVE x y
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 1
echo par
sh cat -A par.txt
create neutral /neg
setfield /neg x -1 y 9
addmsg /neg /p SAVE x y
step 1
sh cat -A par.txt
delete /p

create neutral /v
setfield /v x 1
create res_asc_file /slow
setfield /slow filename slow.txt time_res 0.95 value_res 0.5
addmsg /v /slow SAVE x
reset
step 31
echo slow
sh cat -A slow.txt
delete /slow

create res_asc_file /jump
setfield /jump filename jump.txt time_res 10 value_res 0.5
addmsg /v /jump SAVE x
reset
step 2
setfield /v x 1.6
step 1
setfield /v x 1.9
step 1
setfield /v x 2.2
step 1
echo jump
sh cat -A jump.txt
delete /jump

create res_asc_file /every
setfield /every filename every.txt time_res 0
addmsg /v /every SAVE x
reset
step 3
echo every
sh cat -A every.txt
create neutral /w
setfield /w x 3
addmsg /w /every SAVE x
step 1
echo widened
sh cat -A every.txt
delete /every

create res_asc_file /many
setfield /many filename many.txt time_res 0
int i
for (i = 0; i < 101; i = i + 1)
  addmsg /v /many SAVE x
end
reset
step 1
echo many
sh cat -A many.txt
