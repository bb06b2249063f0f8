// korvale
// Messages reading a disk_in's val follow the rows when nx or ny change:
// one reading val[0][0] and one reading val[1][2] (nx 2, ny 3: the first
// line "1 2 3 4 5 6" puts the k-th number at val[k mod 2][k div 2], so 1
// and 6). After nx 3, ny 1 the first still reads val[0][0], the same value
// getfield gives (7, the first number of the line read next), and the
// second, whose row and column are gone, is removed: one message is left.
openfile a.txt w
writefile a.txt "1 2 3 4 5 6"
writefile a.txt "7 8 9 10 11 12"
closefile a.txt
create disk_in /d
setfield /d filename a.txt nx 2 ny 3
create table /t0
call /t0 TABCREATE 10 0 10
create table /t1
call /t1 TABCREATE 10 0 10
addtask Simulate /d -action PROCESS
addtask Simulate /t# -action PROCESS
reset
addmsg /d /t0 INPUT val[0][0]
addmsg /d /t1 INPUT val[1][2]
step 1
echo {getfield /t0 input} {getfield /t1 input}
setfield /d nx 3 ny 1
reset
step 1
echo {getfield /t0 input} {getfield /d val[0][0]} {getmsg /d -outgoing -count}
