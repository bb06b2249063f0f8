//korvale
// A current that a script holds in a neutral child of a compartment flows
// INFLUX into a difshell with a taupump (T_C 0.02 s, Ceq 5e-5 mM): solved
// (chanmodes 0 to 5) and element by element the shell settles at
// C = Ceq + tau I/(2 F vol), worked by hand for I = 1 pA, F = 96487 C/mol,
// vol = pi len ((dia/2)^2 - (dia/2 - thick)^2) = pi 1e-5 (25 - 20.25) 1e-12
// = 1.492257e-16 m^3: C = 7.445247e-4 mM after 0.5 s (25 time constants).
// Then the messages the solver takes only in part, each with its warning:
// a second neutral's INFLUX into the same shell (only the first is read),
// and a concpool's STOREINFLUX and STOREOUTFLUX and a neutral's CONCEN into
// a concpool (not solved).
setclock 0 1e-4
function cell(mode)
  create neutral /c
  create compartment /c/soma
  setfield /c/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 len 10e-6 dia 10e-6
  create neutral /c/soma/src
  addfield /c/soma/src I
  setfield /c/soma/src I 1e-12
  create difshell /c/soma/sh
  setfield /c/soma/sh shape_mode 0 len 10e-6 dia 10e-6 thick 0.5e-6 D 2e-10 val 2 Ceq 5e-5
  create taupump /c/soma/sh/pump
  setfield /c/soma/sh/pump T_A 1e-3 T_C 0.02 Ceq 5e-5
  addmsg /c/soma/sh/pump /c/soma/sh TAUPUMP kP Ceq
  addmsg /c/soma/src /c/soma/sh INFLUX I
  if (mode >= 0)
    create hsolve /c/solve
    setfield /c/solve path /c/##[][TYPE=compartment] chanmode {mode}
    call /c/solve SETUP
  end
  reset
  step 0.5 -time
  if (mode >= 2)
    call /c/solve HGET /c/soma/sh
  end
  echo mode {mode} C {getfield /c/soma/sh C}
end
int mode
for (mode = -1; mode <= 5; mode = mode + 1)
  cell {mode}
  delete /c
end
// The partial cases, in chanmode 2.
maxerrors 100
create neutral /c
create compartment /c/soma
setfield /c/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 len 10e-6 dia 10e-6
create neutral /c/soma/src
addfield /c/soma/src I
create neutral /c/soma/src2
addfield /c/soma/src2 I
create difshell /c/soma/sh
setfield /c/soma/sh shape_mode 0 len 10e-6 dia 10e-6 thick 0.5e-6 D 2e-10 val 2 Ceq 5e-5
addmsg /c/soma/src /c/soma/sh INFLUX I
addmsg /c/soma/src2 /c/soma/sh INFLUX I
create concpool /c/soma/pool
setfield /c/soma/pool shape_mode 3 vol 1e-15 Ceq 1e-4
addmsg /c/soma/src /c/soma/pool STOREINFLUX I
addmsg /c/soma/src2 /c/soma/pool STOREOUTFLUX I
addmsg /c/soma/src /c/soma/pool CONCEN I
create hsolve /c/solve
setfield /c/solve path /c/##[][TYPE=compartment] chanmode 2
call /c/solve SETUP
