// korvale
// Stochastic reactions.
// 1. X -> Y from a buffered X of 10 molecules, kf 0.005, dt 1: 0.05 expected
//    events a step, below the propensity limit 0.1, so every step draws whole
//    events: over 10^5 steps Y counts 5000 +- 71 (Poisson); within 5% is
//    within 250. Y stays a whole number and X, buffered, is not changed.
// 2. 2X -> Y with X = 3 and 60 expected events: each event takes two X, so at
//    most floor(3/2) = 1 event happens; X ends at 1 and Y at 1, never below 0.
//    At X = 1 the factors are 1 and 0, so no further event is possible.
// 3. A substrate that is no pool (an rxnpool's Conc of 5, kf 1, dt 1: 5
//    expected events) is read but never written: Conc stays 5 while the
//    product pool gains the 5 events.
randseed 1234
setclock 0 1
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
create pool /X
setfield /X nInit 10 slave_enable 4
create pool /Y
create reac /r
setfield /r kf 0.005 stoch_flag 1
addmsg /X /r SUBSTRATE n
addmsg /Y /r PRODUCT n
addmsg /r /X REAC A B
addmsg /r /Y REAC B A
reset
step 100000
float y = {getfield /Y n}
echo within5% {({y} > 4750) && ({y} < 5250)} whole {{y} == {round {y}}} X {getfield /X n}
// The schedule stays; deleteall resets the clocks.
deleteall -force
setclock 0 1
create pool /X
setfield /X nInit 3
create pool /Y
create reac /r
setfield /r kf 10 stoch_flag 1
addmsg /X /r SUBSTRATE n
addmsg /X /r SUBSTRATE n
addmsg /Y /r PRODUCT n
addmsg /r /X REAC A B
addmsg /r /X REAC A B
addmsg /r /Y REAC B A
reset
step 5
echo dimer X {getfield /X n} Y {getfield /Y n}
create rxnpool /c
setfield /c Conc 5 type 2 vol 1
create pool /P
create reac /q
setfield /q kf 1 stoch_flag 1
addmsg /c /q SUBSTRATE Conc
addmsg /P /q PRODUCT n
addmsg /q /P REAC B A
reset
setfield /c Conc 5
step 1
echo nonpool Conc {getfield /c Conc} P {getfield /P n}
