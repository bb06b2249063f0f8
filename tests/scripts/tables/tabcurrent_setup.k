// korvale
// tabcurrent filled by setupghk and setupNaCa, against the formulas worked
// in double precision outside the program (F 96487, R 8.314, T = 35 + 273.15
// in single precision):
// - GHK for calcium (z 2, Cin 5e-5, Cout 2): u = zF/RT = 75.32 per volt.
//   At V = 0 the small-v branch: I = -zF (Cin - Cout) = 385938.35,
//   G = (Cin + Cout)/2 zF u = 1.4535711e7, Ek = V + I/G = 0.02655105;
//   at V = -0.05: I = 1487967.2, G = 2.7104353e7, Ek = 0.004897722.
//   I changes sign at the Nernst potential RT/zF ln(Cout/Cin) = 0.1406829 V:
//   positive at the grid point 0.140, negative at 0.141.
// - The exchanger (Nain 10, Naout 145, Cain 1e-4, Caout 2) carries no
//   current at 3 E_Na - 2 E_Ca = RT/F (3 ln 14.5 - ln 20000) = -0.04994612 V,
//   for every gamma: the current changes sign between the grid points
//   -0.050 and -0.049.
// - The set-up checks: the default 300 x divisions with VOLT_INDEX, and a
//   GHK with no concentration given.
create compartment /v
create tabcurrent /g
setfield /g Gbar 1
addmsg /v /g VOLTAGE Vm
setclock 0 1
addtask Simulate /g -action PROCESS
setupghk /g 2 35 5e-5 2
setupghk /g 2 35 5e-5 2 -xsize 0 -ysize 300 -yrange -0.1 0.2
reset
function at(V)
  setfield /v Vm {V}
  step 1
  echo V {V} Ik {getfield /g Ik} Gk {getfield /g Gk} Ek {getfield /g Ek}
end
at 0
at -0.05
setfield /v Vm 0.140
step 1
float above = {getfield /g Ik}
setfield /v Vm 0.141
step 1
echo nernst sign change {above > 0 && {getfield /g Ik} < 0}
create tabcurrent /e
setfield /e Gbar 1
addmsg /v /e VOLTAGE Vm
addtask Simulate /e -action PROCESS
reset
function naca(gamma)
  setupNaCa /e {gamma} 35 1e-4 2 10 145 -xsize 0 -ysize 150 -yrange -0.1 0.05
  setfield /v Vm -0.050
  step 1
  float below = {getfield /e Ik}
  setfield /v Vm -0.049
  step 1
  echo gamma {gamma} sign change {below * {getfield /e Ik} < 0}
end
naca 0.38
naca 0.8
create tabcurrent /z
setupghk /z 2 35 0 0 -xsize 0
// each refusal ends its line: the next output starts a line of its own
echo after ghk
setupNaCa /z -1 35 1e-4 2 10 145 -xsize 0
echo after gamma
setupNaCa /z 0.38 35 0 0 10 145 -xsize 0
echo after concentrations
setupNaCa /z 0.38 35 1e-4 2 -10 145 -xsize 0
echo after sodium
