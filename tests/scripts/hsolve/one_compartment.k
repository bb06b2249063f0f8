//korvale
// One compartment under the solver: Rm 1e9 ohm, Cm 1e-11 F (tau 10 ms),
// Em -70 mV, 10 pA injected, so V relaxes from -70 mV towards -60 mV; dt
// 0.1 ms, x = dt/tau = 0.01. Expected values are the closed forms of the
// two schemes, worked by hand:
//   backward Euler  V(n) = -0.06 - 0.01 / (1 + x)^n
//   Crank-Nicolson  V(n) = -0.06 - 0.01 ((1 - x/2)/(1 + x/2))^n
// after 1 and after 100 steps. The solver element itself answers PROCESS
// on its clock; the compartment, taken over, is left out of the schedule.
setclock 0 1e-4
addtask Simulate /##[CLASS=membrane] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create compartment /c
setfield /c Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 1e-11
create hsolve /solve
setfield /solve path /c
call /solve SETUP
echo {getfield /solve ncompts} {getfield /solve nfuncs}
reset
step 1
echo {getfield /c Vm}
step 99
echo {getfield /c Vm}
setmethod /solve 11
reset
step 1
echo {getfield /c Vm}
step 99
echo {getfield /c Vm}
