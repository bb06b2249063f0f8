//korvale
// Set-ups and requests the solver refuses, each with its message; the
// program goes on after each.
maxerrors 100
setclock 0 1e-4
// A nernst reading a solved Ca_concen but giving its potential to no
// solved channel: the compiled stream cannot step it alone.
create neutral /ne
create compartment /ne/soma
setfield /ne/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create Ca_concen /ne/soma/Ca
setfield /ne/soma/Ca B 1e6 tau 0.02 Ca_base 5e-5
create nernst /ne/soma/Ek
setfield /ne/soma/Ek Cout 2 valency 2 scale 1 T 30
addmsg /ne/soma/Ca /ne/soma/Ek CIN Ca
create hsolve /ne/solve
setfield /ne/solve path /ne/##[][TYPE=compartment] chanmode 2
call /ne/solve SETUP
echo nernst alone: solver kept {exists /ne/solve}
// The solver's arrays by index: within ncompts (1), nchips (4 for one
// passive compartment: Em/Rm, inject, dt/Cm, diagonal) and nconcs (0);
// the counts themselves cannot be set. chip[3] is the diagonal,
// 1 + dt/(Rm Cm) = 1.01.
create neutral /ix
create compartment /ix/soma
setfield /ix/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create hsolve /ix/solve
setfield /ix/solve path /ix/##[][TYPE=compartment] chanmode 2
call /ix/solve SETUP
reset
echo counts {getfield /ix/solve ncompts} {getfield /ix/solve nchips} {getfield /ix/solve nconcs}
echo vm[0] {getfield /ix/solve vm[0]}
setfield /ix/solve vm[50000000] 1
echo chip[3] {getfield /ix/solve chip[3]}
getfield /ix/solve chip[4]
getfield /ix/solve chip[-1]
getfield /ix/solve conc[0]
setfield /ix/solve ncompts 7 nconcs 3
echo counts {getfield /ix/solve ncompts} {getfield /ix/solve nconcs}
// A symcompartment with three children in the path.
create neutral /sym
create symcompartment /sym/soma
setfield /sym/soma Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07
str b
foreach b (b1 b2 b3)
  create symcompartment /sym/{b}
  setfield /sym/{b} Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07
  addmsg /sym/{b} /sym/soma CONNECTTAIL Ra Vm
  addmsg /sym/soma /sym/{b} CONNECTHEAD Ra Vm
end
create hsolve /sym/solve
setfield /sym/solve path /sym/##[][TYPE=symcompartment]
call /sym/solve SETUP
// An hh_channel in a compiled chanmode.
create neutral /hh
create compartment /hh/soma
setfield /hh/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create hh_channel /hh/soma/Na
addmsg /hh/soma /hh/soma/Na VOLTAGE Vm
addmsg /hh/soma/Na /hh/soma CHANNEL Gk Ek
create hsolve /hh/solve
setfield /hh/solve path /hh/##[][TYPE=compartment] chanmode 3
call /hh/solve SETUP
// Stepping a solver never set up says so once, not at every step.
create neutral /lazy
create compartment /lazy/soma
create hsolve /lazy/solve
addtask Simulate /lazy/solve -action PROCESS
reset
step 3
echo stepped
