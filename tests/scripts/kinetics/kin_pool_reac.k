// korvale
// Pools and reactions against closed forms.
// 1. A reaction with no substrate makes P at kf = 10 per time and loses it at
//    kb = 0.1 per molecule: n(t) = 100 - (100 - 50) e^(-0.1 t) from 50. The
//    pool's step is exact for a constant loss per molecule, so after 10
//    steps of 1 (and 20 of 0.5): 100 - 50 e^-1 = 81.60603.
// 2. A <-> B, kf 0.2, kb 0.1, nA 90, nB 0: nA(t) = 30 + 60 e^(-0.3 t), so
//    nA(5) = 30 + 60 e^-1.5 = 43.38781. The reaction's rates lag one step,
//    a first-order error: halving dt halves it (ratio 2 within 2%).
// 3. Setting n to -5 prints the two-line refusal and leaves n = Co = 0.
// 4. CONSERVE: a pool of nInit 60 with one CONSERVE source of nInit 40 has
//    nTotal 100; when the source holds 70 the pool holds 30, at 120 it holds 0.
// 5. SUMTOTAL sources of nInit 10 and 20 give nTotal = n = 30 at reset.
// 6. A buffered pool (slave_enable 4) of nInit 40 stays at 40 whatever its
//    reaction sends it; a REMAINING message changes nothing.
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function source_only(dt, steps)
  setclock 0 {dt}
  create pool /P
  setfield /P nInit 50
  create reac /r
  setfield /r kf 10 kb 0.1
  addmsg /P /r PRODUCT n
  addmsg /r /P REAC B A
  reset
  step {steps}
  echo {getfield /P n}
  delete /P
  delete /r
end
source_only 1 10
source_only 0.5 20
function ab(dt)
  setclock 0 {dt}
  create pool /A
  create pool /B
  setfield /A nInit 90
  create reac /r
  setfield /r kf 0.2 kb 0.1
  addmsg /A /r SUBSTRATE n
  addmsg /B /r PRODUCT n
  addmsg /r /A REAC A B
  addmsg /r /B REAC B A
  reset
  step 5 -time
  float err = {getfield /A n} - (30 + 60 * {exp -1.5})
  delete /A
  delete /B
  delete /r
  return {err}
end
float e1 = {ab 0.01}
float e2 = {ab 0.005}
if ({e1 / e2} > 1.96 && {e1 / e2} < 2.04)
  echo ratio 2 within 2%
else
  echo ratio {e1 / e2}
end
create pool /P
setfield /P n -5
echo {getfield /P n} {getfield /P Co}
create pool /src
setfield /src nInit 40
create pool /cons
setfield /cons nInit 60
addmsg /src /cons CONSERVE n nInit
setclock 0 1
reset
echo conserve {getfield /cons nTotal} {getfield /cons n}
setfield /src n 70
step 1
echo {getfield /cons n}
setfield /src n 120
step 1
echo {getfield /cons n}
create pool /s1
create pool /s2
setfield /s1 nInit 10
setfield /s2 nInit 20
create pool /sum
addmsg /s1 /sum SUMTOTAL n nInit
addmsg /s2 /sum SUMTOTAL n nInit
reset
echo sumtotal {getfield /sum nTotal} {getfield /sum n}
create pool /buf
setfield /buf nInit 40 slave_enable 4
create reac /rb
setfield /rb kf 5
addmsg /buf /rb SUBSTRATE n
addmsg /rb /buf REAC A B
addmsg /s1 /buf REMAINING n
reset
step 3
echo buffered {getfield /buf n} {getfield /buf Co}
