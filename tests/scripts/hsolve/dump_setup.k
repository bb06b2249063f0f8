//korvale
// A solver that was set up, dumped and read back comes back needing SETUP
// (its arrays are not in the dump, nor the counts that size them) and says
// so when stepped; the compartment steps as an element meanwhile. SETUP
// and reset then solve it again: one compartment (Rm 1e9, Cm 1e-11, Em
// -70 mV, 10 pA) by backward Euler, V(n) = -0.06 - 0.01/(1 + x)^n with
// x = dt/(Rm Cm) = 0.01, after 10 steps -0.06905286971 (worked by hand).
setclock 0 1e-4
addtask Simulate /##[CLASS=membrane] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create neutral /c
create compartment /c/soma
setfield /c/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 1e-11
create hsolve /c/solve
setfield /c/solve path /c/##[][TYPE=compartment] chanmode 2
call /c/solve SETUP
reset
step 10
simdump solver.k -all
deleteall -force
include solver.k
setclock 0 1e-4
reset
step 10
echo back: set up {getfield /c/solve ncompts}, chanmode {getfield /c/solve chanmode}
findsolvefield /c/solve soma Vm
call /c/solve SETUP
reset
step 10
echo solved again: {getfield /c/solve ncompts} {getfield /c/soma Vm}
