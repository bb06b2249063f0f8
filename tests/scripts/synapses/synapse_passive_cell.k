// korvale
// A passive cell (Cm 1e-10 F, Rm 1e8 ohm, Em -70 mV) with a synchan (Ek 0,
// gmax 1 nS, tau1 1 ms, tau2 3 ms) driven by a spikegen that watches a
// clamped compartment held above threshold: with abs_refract 5 ms it fires
// every 5 ms from 0, and the synapse's delay of 1 ms delivers at 1, 6, 11,
// 16, 21 and 26 ms. Expected depolarisations Vm - Em (mV) at 2, 4, 8, 13, 20
// and 30 ms come from an independent fourth-order Runge-Kutta integration
// (python3, step 0.1 us) of
//   Cm dV/dt = (Em - V)/Rm + g(t) (Ek - V),
//   g(t) = gmax sum_k (exp(-s/tau2) - exp(-s/tau1)) / (exp(-tp/tau2) - exp(-tp/tau1)),
// s the time since delivery k, tp = tau1 tau2 ln(tau1/tau2)/(tau1 - tau2);
// compared within 1%.
setclock 0 1e-5
create compartment /drive
setfield /drive Rm 1e8 Cm 1e-10 Em 0 initVm 0
create spikegen /drive/spike
setfield /drive/spike thresh -0.01 abs_refract 5e-3
addmsg /drive /drive/spike INPUT Vm
create compartment /cell
setfield /cell Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07
create synchan /cell/syn
setfield /cell/syn Ek 0 gmax 1e-9 tau1 1e-3 tau2 3e-3
addmsg /drive/spike /cell/syn SPIKE
setfield /cell/syn synapse[0].delay 1e-3
addmsg /cell /cell/syn VOLTAGE Vm
addmsg /cell/syn /cell CHANNEL Gk Ek
addtask Simulate /cell/syn -action INIT
addtask Simulate /drive -action PROCESS
addtask Simulate /drive/spike -action PROCESS
addtask Simulate /cell/syn -action PROCESS
addtask Simulate /cell -action PROCESS
reset
float last = 0
float t
foreach t (2e-3 4e-3 8e-3 13e-3 20e-3 30e-3)
  step {round {({t} - {last}) / 1e-5}}
  last = t
  echo {t} {({getfield /cell Vm} + 0.07) * 1e3}
end
