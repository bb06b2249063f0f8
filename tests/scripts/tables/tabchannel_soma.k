// korvale
// The Hodgkin-Huxley soma of compartments/hh_soma.k (squid rates at rest
// -65 mV, membrane area 1e-8 m^2) with its two channels built from
// tabchannels by setupalpha (3000 divisions over -0.1..0.05 V). Under
// 1 nA it fires with the interspike interval that an independent RK4
// integration of the rate equations gives, 14.636 ms; the tables must keep
// it within 0.5% (compared within 0.5%).
setclock 0 1e-5
create compartment /soma
setfield /soma Rm 3.333333333e7 Cm 1e-10 Em -0.054387 initVm -0.065
create tabchannel /soma/Na
setfield /soma/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1
setupalpha /soma/Na X -4000 -1e5 -1 0.04 -0.01  4000 0 0 0.065 0.018
setupalpha /soma/Na Y 70 0 0 0.065 0.02  1000 0 1 0.035 -0.01
create tabchannel /soma/K
setfield /soma/K Ek -0.077 Gbar 3.6e-6 Xpower 4
setupalpha /soma/K X -550 -1e4 -1 0.055 -0.01  125 0 0 0.065 0.08
addmsg /soma /soma/Na VOLTAGE Vm
addmsg /soma/Na /soma CHANNEL Gk Ek
addmsg /soma /soma/K VOLTAGE Vm
addmsg /soma/K /soma CHANNEL Gk Ek
addtask Simulate /soma -action PROCESS
addtask Simulate /soma/# -action PROCESS
check
setfield /soma inject 1e-9
reset
float dt = 1e-5
float prev = {getfield /soma Vm}
float v
float t1 = 0
float t2 = 0
int nspikes = 0
int k
for (k = 1; k <= 15000; k = k + 1)
  step
  v = {getfield /soma Vm}
  if (prev < 0 && v >= 0)
    nspikes = nspikes + 1
    t1 = t2
    t2 = {(k - 1 + (0 - prev) / (v - prev)) * dt}
  end
  prev = v
end
echo spikes: {nspikes}
echo {(t2 - t1) * 1000}
