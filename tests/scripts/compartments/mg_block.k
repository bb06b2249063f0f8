// korvale
// Mg block of a conductance G with KMg_A 3.57 mM, KMg_B 0.016129 V (1/62),
// CMg 1 mM: Gk/G = 1/(1 + CMg/KMg_A e^(-V/KMg_B)). Expected values from that
// formula (python, math.exp) at V = -80 .. 0 mV in steps of 10 mV:
//   0.024424417 0.044470351 0.079625824 0.13854345 0.2301544
//   0.35722288 0.50814006 0.6575881 0.78118162
// The CHANNEL message also gives Ek (0 V), so Ik = -V Gk: at -80 mV
// Ik = 0.08 2e-9 0.024424417 = 3.9079067e-12.
// With CMg 0 nothing is blocked (Gk = G).
setclock 0 1e-4
create neutral /src
addfield /src v
addfield /src g
addfield /src e
setfield /src g 2e-9 e 0
create Mg_block /mg
setfield /mg KMg_A 3.57 KMg_B 0.016129 CMg 1
addmsg /src /mg VOLTAGE v
addmsg /src /mg CHANNEL g e
addtask Simulate /mg -action PROCESS
reset
int mv
for (mv = -80; mv <= 0; mv = mv + 10)
  setfield /src v {mv / 1000.0}
  step
  echo {mv} {{getfield /mg Gk} / 2e-9}
end
setfield /src v -0.08
step
echo {getfield /mg Ik}
setfield /mg CMg 0
setfield /src v -0.08
step
echo unblocked {{getfield /mg Gk} / 2e-9}
