// korvale
// Pools, averages, diffusion, the exchanger and the IP3-receptor flux on
// cases worked by hand.
// - wgtavg of concentrations 1 and 3 weighted by volumes 1 and 3:
//   (1 + 9)/4 = 2.5.
// - conservepool type 0, Ctot 1, CONC inputs 0.1 and 0.2: 0.7.
// - diffusion between pools of 2 and 1 (len 1, area 4 and 1, D 0.5,
//   Dunits 1, units 1): difarea = D sqrt(4 * 1)/1 = 1, difflux2 =
//   (2 - 1) 6.023e23 = 6.023e23 and difflux1 = -6.023e23; equal
//   concentrations give 0; the fluxes swap sign when the pools swap.
// - ncx type 0 (stoich 3, hill 1, Gbar 1, Kmca 1e-4, T 308 K, Vunits 1,
//   Na 10 in / 145 out, Ca 1e-4 in / 2 out): chi = 96485/(8.31 * 308)
//   = 37.69711, Vnaca = (3 ln 14.5 - ln 20000)/chi = -0.04989883 V;
//   caterm = 0.5, so I = 0.5 (Vm - Vnaca): -0.005, 0, 0.005 at
//   Vnaca - 0.01, Vnaca, Vnaca + 0.01; valence 2 - 3 = -1.
// - cicrflux: (c1 - c2) x^power maxflux 6.023e23 with c1 2, c2 1,
//   maxflux 1, units 1: x 1 gives 6.023e23, power 3 with x 0.5 one eighth.
// - cicr conserved state with CONSERVE inputs 0.2 and 0.3: 0.5; with inputs
//   summing to 1.2 it is clamped to xmin 0.
// - a quantity pool (type 1) fed a CURRENT of -1e-12 A with charge 2 gains
//   1e-12 6.023e23/(2 96485) = 3121210 molecules per second: 1 s of forward
//   Euler steps adds exactly that.
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=gate] -action PROCESS
setclock 0 1e-3
function hold(path, c)
  create rxnpool {path}
  setfield {path} vol 1 Dunits 1 units 1 len 1 radius 1 type 2 Conc {c}
end
hold /c1 1
hold /c3 3
hold /v1 1
hold /v3 3
create wgtavg /w
addmsg /c1 /w ValueWgt Conc 1
addmsg /c3 /w ValueWgt Conc 3
create conservepool /cp
setfield /cp volume 1 Dunits 1 units 1 Ctot 1 type 0
addmsg /c1 /cp CONC 0.1
addmsg /c1 /cp CONC 0.2
hold /d2 2
hold /d1 1
setfield /d2 SAout 4
setfield /d1 SAout 1
create diffusion /dif
setfield /dif D 0.5 Dunits 1 units 1
addmsg /d2 /dif POOL1 len SAout Conc
addmsg /d1 /dif POOL2 len SAout Conc
create diffusion /rev
setfield /rev D 0.5 Dunits 1 units 1
addmsg /d1 /rev POOL1 len SAout Conc
addmsg /d2 /rev POOL2 len SAout Conc
create diffusion /same
setfield /same D 0.5 Dunits 1 units 1
addmsg /d1 /same POOL1 len SAout Conc
addmsg /d1 /same POOL2 len SAout Conc
create ncx /x
setfield /x ncxtype 0 stoich 3 hill 1 Gbar 1 Kmca 1e-4 T 308 Vunits 1 Na_int 10 Na_ext 145
hold /cai 1e-4
hold /cao 2
hold /vm 0
setfield /vm Cmin -1
addmsg /cai /x CAINT Conc
addmsg /cao /x CAEXT Conc
addmsg /vm /x VM Conc
create cicrflux /fl
setfield /fl maxflux 1 units 1 power 1
hold /open 1
addmsg /d2 /fl CONC1 Conc
addmsg /d1 /fl CONC2 Conc
addmsg /open /fl IP3R Conc
create cicr /st
setfield /st conserve 1 xmin 0 xmax 1
addmsg /c1 /st CONSERVE 0.2
addmsg /c1 /st CONSERVE 0.3
create rxnpool /q
setfield /q vol 1 Dunits 1 units 1 Iunits 1 len 1 radius 1 type 1 Qinit 1
create compartment /i
setfield /i inject -1e-12
addmsg /i /q CURRENT 2 inject
reset
step 1
echo wgtavg {getfield /w meanValue}
echo conserve {getfield /cp Conc}
echo diffusion {getfield /dif difflux1} {getfield /dif difflux2}
echo swapped {getfield /rev difflux1} {getfield /rev difflux2}
echo equal {getfield /same difflux2}
echo Vnaca {getfield /x Vnaca} valence {getfield /x valence}
str dv
foreach dv (-0.01 0 0.01)
  setfield /vm Conc {{getfield /x Vnaca} + {dv}}
  step 1
  echo I {getfield /x I}
end
echo flux {getfield /fl deltaflux1} {getfield /fl deltaflux2}
setfield /fl power 3
setfield /open Conc 0.5
step 1
echo flux3 {getfield /fl deltaflux2}
echo cicr {getfield /st fraction}
addmsg /c1 /st CONSERVE 0.7
step 1
echo cicr_clamped {getfield /st fraction}
reset
step 1000
echo molecules {{getfield /q quantity} - 1}
