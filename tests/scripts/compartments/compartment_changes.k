// korvale
// A compartment's parameters and the clock's step changed between steps act
// at the very next step. Rm 1e8 ohm, Cm 1e-10 F, Em 0, inject 1e-10 A and an
// AXIAL neighbour held at 10 mV through the compartment's own Ra 1e8 ohm:
// G = 1/Rm + 1/Ra, Vinf = (Em/Rm + inject + V'/Ra)/G, and exponential Euler
// steps V to Vinf + (V - Vinf) e^(-G dt/Cm) exactly. Worked step by step
// (python, math.exp), dt 0.1 ms:
//   50 steps from 0:               0.01 (1 - e^-1)   = 6.3212056e-03
//   one step after Rm = 5e7:                           6.3314155e-03
//   one step after Cm = 2e-10:                         6.3364067e-03
//   one step after Ra = 5e7:                           6.3594474e-03
//   one step after dt = 0.5 ms:                        6.4679854e-03
// An hh_channel without gates (both powers 0) has Gk = Gbar: Gbar 2 nS, then
// 5 nS set between steps, and Ik = (Ek - V) Gk = (0.05 - 0.01) 5e-9 = 2e-10.
setclock 0 1e-4
create neutral /n
addfield /n v
setfield /n v 0.01
create compartment /c
setfield /c Rm 1e8 Cm 1e-10 Em 0 inject 1e-10 Ra 1e8 initVm 0
addmsg /n /c AXIAL v
create hh_channel /h
setfield /h Ek 0.05 Gbar 2e-9
addmsg /n /h VOLTAGE v
addtask Simulate /c,/h -action PROCESS
reset
step 50
echo {getfield /c Vm}
setfield /c Rm 5e7
step
echo {getfield /c Vm}
setfield /c Cm 2e-10
step
echo {getfield /c Vm}
setfield /c Ra 5e7
step
echo {getfield /c Vm}
setclock 0 5e-4
step
echo {getfield /c Vm}
echo {getfield /h Gk}
setfield /h Gbar 5e-9
step
echo {getfield /h Gk} {getfield /h Ik}
