// korvale
// A single passive compartment (Rm 1e8 ohm, Cm 1e-10 F, Em 0, inject 1e-10 A)
// charges as V(t) = Rm I (1 - exp(-t/tau)), tau = Rm Cm = 10 ms. Exponential
// Euler is exact for a constant input, so after 100 steps of 0.1 ms:
//   V(tau)   = 1e-2 (1 - e^-1)    = 6.321206e-3 V
//   V(2 tau) = 1e-2 (1 - e^-2)    = 8.646647e-3 V
// Im sums only axial currents and INJECT messages, so with the current set
// as the inject field it stays 0.
setclock 0 1e-4
addtask Simulate /c -action PROCESS
create compartment /c
setfield /c Rm 1e8 Cm 1e-10 Em 0 inject 1e-10 initVm 0
reset
step 100
echo {getfield /c Vm}
step 100
echo {getfield /c Vm}
echo {getfield /c Im}
