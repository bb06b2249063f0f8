// korvale
// The solver and deletion.
// 1. A model that holds its own solver is deleted whole without a word, over
//    and over.
// 2. A solver whose pool, or a non-kinetic element whose value a reaction
//    reads (a table's output, 0.01: A + 0.01 -> B runs slowly), is deleted
//    says so once and stops; a reset takes the model as it is then (A -> B
//    at rate 1: of 50 molecules after 10 time units fewer than 5 are left,
//    but for a chance below 1e-12) and the solver runs again.
// 3. A solver over plain pool and reac elements takes none: it says so once.
randseed 31
setclock 0 0.1
function model(path)
  create neutral {path}
  create gsolve {path}/g
  create kpool {path}/A
  create kpool {path}/B
  setfield {path}/A nInit 50
  create kreac {path}/r
  setfield {path}/r kf 1
  addmsg {path}/A {path}/r SUBSTRATE n
  addmsg {path}/B {path}/r PRODUCT n
  addmsg {path}/r {path}/A REAC A B
  addmsg {path}/r {path}/B REAC B A
  setfield {path}/g method 1
end
int i
for (i = 0; i < 3; i = i + 1)
  model /m
  ce /m
  reset
  step 10
  ce /
  delete /m
end
echo deleted whole 3 times
model /m
create table /src
setfield /src output 0.01
addmsg /src /m/r SUBSTRATE output
ce /m
reset
step 10
echo running {{getfield A n} + {getfield B n}}
delete /src
step 10
float a = {getfield A n}
step 10
echo stopped {{getfield A n} == {a}} {{getfield A n} + {getfield B n}}
reset
step 100
echo after reset {{getfield A n} < 5} {{getfield A n} + {getfield B n}}
delete /m/B
step 10
step 10
ce /
delete /m
create neutral /p
create gsolve /p/g
create pool /p/A
create reac /p/r
ce /p
reset
reset
echo plain done
