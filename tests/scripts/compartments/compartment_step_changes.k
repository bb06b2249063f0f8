// korvale
// What changes between two steps acts at the very next step: a compartment's
// Em, its inject field, an INJECT message added and then deleted (the last
// sum stays in the field), a CHANNEL message added, the element disabled and
// enabled again (with resched), moved to a slower clock and back, and given
// forward Euler by setmethod; a symmetric compartment's Rm. Rm 1e8 ohm,
// Cm 1e-10 F, Em 0, inject 1e-10 A, dt 0.1 ms. Each step worked by hand
// (python, math.exp) from the exponential-Euler rule
//   G = 1/Rm + sum Gk,  Vinf = (Em/Rm + inject + sum Gk Ek)/G,
//   V' = Vinf + (V - Vinf) e^(-G dt/Cm),
// and forward Euler V' = V + (Vinf - V) G dt/Cm:
//   10 steps from 0 (both):                  Vinf 0.01 (1 - e^-0.1)  = 9.516258196e-04
//   Em 5 mV on /a, Rm 5e7 on /s:             1.091409478e-03  1.031788999e-03
//   inject 2e-10:                            1.329303929e-03
//   INJECT message of 3e-10 added:           1.664332952e-03, inject 3e-10
//   message deleted, its source set to 0:    1.996028382e-03, inject 3e-10
//   channel Gk 1e-8 S, Ek 50 mV added:       2.798060756e-03
//   disabled, 2 steps:                       unchanged
//   enabled, 1 step:                         3.584211825e-03
//   on clock 1 (0.2 ms) at an even step:     5.110121706e-03 (dt 0.2 ms)
//   the next step, which clock 1 skips:      unchanged
//   back on clock 0, forward Euler:          5.857919271e-03
setclock 0 1e-4
setclock 1 2e-4
create compartment /src
setfield /src inject 3e-10
create compartment /a
setfield /a Rm 1e8 Cm 1e-10 Em 0 inject 1e-10 initVm 0
create symcompartment /s
setfield /s Rm 1e8 Cm 1e-10 Em 0 inject 1e-10 initVm 0
create hh_channel /h
setfield /h Ek 0.05 Gbar 1e-8 Xpower 0 Ypower 0
addmsg /src /h VOLTAGE Vm
addtask Simulate /a,/s,/h -action PROCESS
reset
step 10
echo {getfield /a Vm} {getfield /s Vm}
setfield /a Em 0.005
setfield /s Rm 5e7
step
echo {getfield /a Vm} {getfield /s Vm}
setfield /a inject 2e-10
step
echo {getfield /a Vm}
addmsg /src /a INJECT inject
step
echo {getfield /a Vm} {getfield /a inject}
deletemsg /a 0
setfield /src inject 0
step
echo {getfield /a Vm} {getfield /a inject}
addmsg /h /a CHANNEL Gk Ek
step
echo {getfield /a Vm}
disable /a
resched
step 2
echo {getfield /a Vm}
enable /a
resched
step
echo {getfield /a Vm}
useclock /a 1
step
echo {getfield /a Vm}
step
echo {getfield /a Vm}
useclock /a 0
setmethod /a -1
step
echo {getfield /a Vm}
