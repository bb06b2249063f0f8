// korvale
// A kinetic group copied after a reset reads its own partners, not the
// original's: the original's rate constant is then set to 0, and later the
// original is deleted (the sanitizer run fails on any read of it).
// 1. A -> B, kf 1, 100 molecules of A, steps of 0.01 (reactions step before
//    pools): A_j = 100 e^(-0.01 j) and B_k = sum over j < k of 0.01 A_j
//    = (1 - e^(-0.01 k)) / (1 - e^-0.01): 63.52864 after 100 steps, 67.04701
//    after 110 and 70.23056 after 120, for pool/reac and kpool/kreac alike.
// 2. A Michaelis-Menten enzyme (k1 1, k2 2, k3 2: Km 4) of 10 on a substrate
//    buffered at 4 makes 10 4 2 / 8 = 10 products per time: 0.1 a step, so
//    10 after 100 steps and 11 after 110, for enz and kenz alike.
// 3. A group a gsolve solves: its copy is blocked like the original but held
//    by no solver, which is said once; it waits, unchanged, and after a
//    reset at its own level its own solver runs it (A -> B at rate 1 from 50
//    molecules: after 20 time units none is left but for a chance of 1e-7).
setclock 0 0.01
function reaction(path, k)
  create neutral {path}
  create {k}pool {path}/A
  create {k}pool {path}/B
  setfield {path}/A nInit 100
  create {k}reac {path}/r
  setfield {path}/r kf 1
  addmsg {path}/A {path}/r SUBSTRATE n
  addmsg {path}/B {path}/r PRODUCT n
  addmsg {path}/r {path}/A REAC A B
  addmsg {path}/r {path}/B REAC B A
end
function enzyme(path, k)
  create neutral {path}
  create {k}pool {path}/E
  create {k}pool {path}/S
  create {k}pool {path}/P
  setfield {path}/E nInit 10
  setfield {path}/S nInit 4 slave_enable 4
  create {k}enz {path}/z
  setfield {path}/z k1 1 k2 2 k3 2 usecomplex 1
  addmsg {path}/E {path}/z ENZYME n
  addmsg {path}/S {path}/z SUBSTRATE n
  addmsg {path}/z {path}/P MM_PRD pA
end
// New elements join the step lists when they are next built: resched.
function copied(group, k, rate, field, product)
  if ({strcmp {group} reaction} == 0)
    reaction /grp {k}
  else
    enzyme /grp {k}
  end
  reset
  copy /grp /cp
  resched
  setfield /grp/{rate} {field} 0
  step 100
  echo {group} {k} copy {{getfield /cp/{product} n}} original {{getfield /grp/{product} n}}
  delete /grp/{rate}
  step 10
  echo {group} {k} copy {{getfield /cp/{product} n}}
  delete /grp
  step 10
  echo {group} {k} copy {{getfield /cp/{product} n}}
  delete /cp
end
copied reaction "" r kf B
copied reaction k r kf B
copied enzyme "" z k3 P
copied enzyme k z k3 P
setclock 0 0.1
reaction /kin k
setfield /kin/A nInit 50
create gsolve /kin/g
setfield /kin/g method 1
ce /kin
reset
ce /
copy /kin /kin2
copy /kin /kin3
setfield /kin/r kf 0
step 10
delete /kin
step 10
echo solved copy waits {getfield /kin2/A n} {getfield /kin2/B n}
ce /kin2
reset
step 200
echo own solver {getfield A n} {getfield B n}
