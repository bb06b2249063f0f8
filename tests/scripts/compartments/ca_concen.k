// korvale
// A calcium pool under a constant input I: dC/dt = B I - C/tau gives
//   Ca(t) = Ca_base + B I tau (1 - e^(-t/tau)),
// which exponential Euler follows exactly for a constant input. B 2e5,
// I 1e-9 (an I_Ca message, summed anew after each INIT), tau 20 ms,
// Ca_base 5e-5, dt 0.1 ms (python, math.exp):
//   t = tau:   5e-5 + 4e-6 (1 - e^-1) = 5.2528482e-05
//   t = 5 tau: 5e-5 + 4e-6 (1 - e^-5) = 5.3973048e-05  (towards 5.4e-05)
// A second pool gets the same I_Ca and a DECREASE of -0.25e-9, which still
// subtracts its magnitude: input 0.75e-9, Ca(5 tau) = 5e-5 + 3e-6 (1 - e^-5)
// = 5.2979786e-05. RESET brings Ca back to Ca_base.
setclock 0 1e-4
create neutral /src
addfield /src i
addfield /src d
setfield /src i 1e-9 d -0.25e-9
create Ca_concen /ca
setfield /ca B 2e5 tau 0.02 Ca_base 5e-5
addmsg /src /ca I_Ca i
create Ca_concen /ca2
setfield /ca2 B 2e5 tau 0.02 Ca_base 5e-5
addmsg /src /ca2 I_Ca i
addmsg /src /ca2 DECREASE d
addtask Simulate /ca,/ca2 -action INIT
addtask Simulate /ca,/ca2 -action PROCESS
reset
step 200
echo {getfield /ca Ca}
step 800
echo {getfield /ca Ca}
echo {getfield /ca2 Ca}
reset
echo {getfield /ca Ca} {getfield /ca C}
