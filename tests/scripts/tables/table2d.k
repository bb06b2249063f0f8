// korvale
// table2D: lookup of f(x, y) = 10 x + y filled by hand on an 11 x 5 grid
// (x 0..1, y -1..1); bilinear lookups of a linear function are exact:
// f(0.33, 0.2) = 3.5, times a PRD of 2 plus a SUM of 1 gives 8.
create table2D /t
addtask Simulate /t -action PROCESS
reset
step
echo empty {getfield /t output} {getfield /t negoutput}
call /t TABCREATE 10 0 1 4 -1 1
echo dims {getfield /t table->xdivs} {getfield /t table->ydivs} {getfield /t table->dy}
int i
int j
for (i = 0; i <= 10; i = i + 1)
  for (j = 0; j <= 4; j = j + 1)
    setfield /t table->table[{i}][{j}] {10 * (0.1 * i) + (-1 + 0.5 * j)}
  end
end
create table /k
setfield /k output 2
create table /c
setfield /c output 1
addmsg /k /t PRD output
addmsg /c /t SUM output
setfield /t input 0.33 input2 0.2
step
echo out {getfield /t output} {getfield /t negoutput}
setfield /t table->sz 2
step
echo scaled {getfield /t output}
call /t TABCREATE 10 0 1 0 0 1
echo kept {getfield /t table->ydivs}
call /t TABCREATE 10 0 1 4
echo square {getfield /t table->ydivs} {getfield /t table->ymax}
call /t TABCREATE 1
