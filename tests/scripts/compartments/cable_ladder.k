// korvale
// A sealed passive cable of 100 compartments, 1 mm long, 1 um across
// (RM 4 ohm m^2, RA 1 ohm m): per compartment of 10 um
//   Rm = RM/(pi d l) = 1.273239545e11 ohm, Ra = 4 RA l/(pi d^2) = 1.273239545e7 ohm,
//   Cm = CM pi d l = 3.141592654e-13 F (CM 0.01 F/m^2),
// wired parent to child with AXIAL and child to parent with RAXIAL, 0.1 nA
// into the first compartment. Its steady state is that of the resistor
// ladder (leak Rm to ground at each node, Ra between neighbours), solved
// directly by a tridiagonal (Thomas) elimination in a separate python3
// script: input resistance V0/I = 1.665467e9 ohm, end-to-end ratio
// V99/V0 = 0.65053351. The continuous sealed cable, lambda = sqrt(RM d/(4 RA))
// = 1 mm, gives R_inf coth(L/lambda) = 1.6718084e9 ohm and 1/cosh(1) =
// 0.64805427, both within 0.4% of the ladder. The last two lines compare the
// simulation with the continuous formula within 1%.
// At dt = 20 us the explicit coupling of neighbours (B dt = 10 per
// compartment) slows the slowest (uniform) mode to a decay of Ra/(2 Rm) =
// 5e-5 per step; 5 s simulated (250000 steps) leaves e^-12.5 of it.
setclock 0 2e-5
create neutral /cable
int N = 100
int i
for (i = 0; i < N; i = i + 1)
  create compartment /cable/c{i}
  setfield /cable/c{i} Rm 1.273239545e11 Ra 1.273239545e7 Cm 3.141592654e-13 Em 0 initVm 0
end
for (i = 1; i < N; i = i + 1)
  addmsg /cable/c{i - 1} /cable/c{i} AXIAL Vm
  addmsg /cable/c{i} /cable/c{i - 1} RAXIAL Ra Vm
end
setfield /cable/c0 inject 1e-10
addtask Simulate /cable/# -action PROCESS
check
reset
step 5 -time
float v0 = {getfield /cable/c0 Vm}
float vend = {getfield /cable/c99 Vm}
echo {v0 / 1e-10}
echo {vend / v0}
float rin = {v0 / 1e-10}
float ratio = {vend / v0}
echo {{abs {rin / 1.6718084e9 - 1}} < 0.01}
echo {{abs {ratio / 0.64805427 - 1}} < 0.01}
