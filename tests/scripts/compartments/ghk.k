// korvale
// GHK current of calcium: valency 2, 35 degrees C, Cin 5e-5 mM, Cout 2 mM,
// permeability 1e-9 from a PERMEABILITY message, constants F/R = 11605.364
// K/V and F = 96487 C/mol (python, math):
//   Ek = ln(Cout/Cin) (T + 273.15)/(z F/R) = ln(40000) 308.15/23210.728
//      = 0.14068292 V, the Nernst potential
//   Vm = 0 (small-x form): Ik = -z p F (Cin - Cout) = 3.8593835e-4, Gk = Ik/Ek
//      = 2.7433206e-3
//   Vm = -50 mV: x = z F Vm/(R T) = -3.7661412,
//      Ik = -p F z x (Cin - Cout e^-x)/(1 - e^-x) = 1.4879671e-3,
//      Gk = Ik/(Ek - Vm) = 7.8033583e-3
//   Vm = Ek: Ik = Gk = 0.
setclock 0 1e-4
create neutral /src
addfield /src v
addfield /src p
setfield /src v 0 p 1e-9
create ghk /g
setfield /g valency 2 T 35 Cin 5e-5 Cout 2
addmsg /src /g VOLTAGE v
addmsg /src /g PERMEABILITY p
addtask Simulate /g -action PROCESS
reset
step
echo {getfield /g Ek}
echo {getfield /g Ik} {getfield /g Gk}
setfield /src v -0.05
step
echo {getfield /g Ik} {getfield /g Gk}
setfield /src v {getfield /g Ek}
step
echo {getfield /g Ik} {getfield /g Gk}
