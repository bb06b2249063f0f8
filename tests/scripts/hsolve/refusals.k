//korvale
// Set-ups and requests the solver refuses, each with its message; the
// program goes on after each.
maxerrors 100
int mode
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
// Types a compiled chanmode cannot take, each refused with what to do
// instead: an hh_channel, the facilitating and Hebbian synaptic channels,
// a fura2, a shell of a shape it cannot solve, and any other type below a
// compartment (a vdep_channel). Chanmode 0 takes each of them: the
// channels step as elements there.
str type
foreach type (hh_channel facsynchan hebbsynchan fura2 difshell vdep_channel)
  foreach mode (3 0)
    create neutral /hh
    create compartment /hh/soma
    setfield /hh/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
    create {type} /hh/soma/x
    if ({type} == "difshell")
      // A shape of the user's own: volume and surfaces given.
      setfield /hh/soma/x shape_mode 3 vol 1e-18 surf_up 1e-12 surf_down 1e-12
    end
    if ({isa channel /hh/soma/x})
      addmsg /hh/soma /hh/soma/x VOLTAGE Vm
      addmsg /hh/soma/x /hh/soma CHANNEL Gk Ek
    end
    create hsolve /hh/solve
    setfield /hh/solve path /hh/##[][TYPE=compartment] chanmode {mode}
    call /hh/solve SETUP
    echo {type} in chanmode {mode}: solver kept {exists /hh/solve}
    delete /hh
  end
end
// Stepping a solver never set up says so once, not at every step.
create neutral /lazy
create compartment /lazy/soma
create hsolve /lazy/solve
addtask Simulate /lazy/solve -action PROCESS
reset
step 3
echo stepped
