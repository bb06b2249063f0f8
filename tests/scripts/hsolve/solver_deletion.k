//korvale
// Deleting an element that a solver reads while it is set up: the solver
// gives the cell back to the elements (one warning saying what to do) and
// the cell goes on as the same cell element by element with that element
// deleted at the same time. The cell: a soma (Rm 1e9, Cm 1e-11, Em -70 mV,
// 0.1 nA injected) and a dendrite; on the soma a tabchannel K of constant
// conductance 10 nS (Ek -80 mV) that holds the soma near -79 mV, an
// hh_channel Na in chanmodes 0 and 1 (the compiled modes refuse it), and a
// synchan. After 100 steps of 0.1 ms one of them is deleted, then 300 more
// steps: without K the soma climbs towards +30 mV. The soma's potential
// must then match the unsolved run's within 2% of its rise above rest (the
// solver's backward Euler and the elements' exponential Euler before the
// deletion differ by about 0.5%); a solver still reading the deleted
// channel keeps the soma near -79 mV.
setclock 0 1e-4
function cell(mode, hh)
  create neutral /c
  create compartment /c/soma
  setfield /c/soma Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07 inject 1e-10
  create compartment /c/dend
  setfield /c/dend Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07
  addmsg /c/soma /c/dend AXIAL Vm
  addmsg /c/dend /c/soma RAXIAL Ra Vm
  create tabchannel /c/soma/K
  setfield /c/soma/K Ek -0.08 Gbar 1e-8 Xpower 1
  call /c/soma/K TABCREATE X 1 -0.1 0.1
  setfield /c/soma/K X_A->table[0] 1000 X_A->table[1] 1000 X_B->table[0] 1000 X_B->table[1] 1000
  addmsg /c/soma /c/soma/K VOLTAGE Vm
  addmsg /c/soma/K /c/soma CHANNEL Gk Ek
  if ({hh})
    create hh_channel /c/soma/Na
    setfield /c/soma/Na Ek 0.045 Gbar 1e-10 Xpower 1 Ypower 0 \
        X_alpha_FORM 1 X_alpha_A 100 X_alpha_B 0.02 X_alpha_V0 0 \
        X_beta_FORM 1 X_beta_A 50 X_beta_B -0.02 X_beta_V0 0
    addmsg /c/soma /c/soma/Na VOLTAGE Vm
    addmsg /c/soma/Na /c/soma CHANNEL Gk Ek
  end
  create synchan /c/soma/syn
  setfield /c/soma/syn Ek 0 gmax 1e-9 tau1 1e-3 tau2 3e-3
  addmsg /c/soma /c/soma/syn VOLTAGE Vm
  addmsg /c/soma/syn /c/soma CHANNEL Gk Ek
  if (mode >= 0)
    create hsolve /c/solve
    setfield /c/solve path /c/##[][TYPE=compartment] chanmode {mode}
    call /c/solve SETUP
  end
end
float v
function run(mode, victim)
  int hh = 0
  if ({strcmp {victim} soma/Na} == 0)
    hh = 1
  end
  cell {mode} {hh}
  reset
  step 100
  delete /c/{victim}
  step 300
  v = {getfield /c/soma Vm}
  delete /c
end
int mode
str victim
str bad
float ref
foreach victim (soma/K soma/Na soma/syn dend)
  run -1 {victim}
  ref = {v}
  bad = ""
  for (mode = 0; mode <= 5; mode = mode + 1)
    if ({strcmp {victim} soma/Na} == 0 && mode > 1)
      break
    end
    run {mode} {victim}
    if ({abs {{v} - {ref}}} > 0.02 * ({ref} + 0.07))
      bad = {bad} @ " mode " @ {mode} @ " " @ {v}
    end
  end
  echo deleted {victim}: unsolved soma {ref > -0.07}{bad} ok
end
// Two solvers over one cell: deleting its dendrite lets both go.
cell 0 0
create hsolve /c/solve2
setfield /c/solve2 path /c/##[][TYPE=compartment]
call /c/solve2 SETUP
reset
step 10
delete /c/dend
step 10
echo two solvers: set up {getfield /c/solve ncompts} {getfield /c/solve2 ncompts}, soma rises {{getfield /c/soma Vm} > -0.0795}
// Chanmode 1 computes a calcium-gated tabchannel itself and reads its
// CONCEN message: deleting that message lets the cell go, and the
// channel, an element again, steps on its own.
create neutral /g
create compartment /g/soma
setfield /g/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create Ca_concen /g/soma/Ca
setfield /g/soma/Ca B 1e6 tau 0.02 Ca_base 5e-4
create tabchannel /g/soma/KCa
setfield /g/soma/KCa Ek -0.09 Gbar 1e-9 Zpower 1 Z_conc 1
call /g/soma/KCa TABCREATE Z 10 0 0.001
setfield /g/soma/KCa Z_A->table[5] 500 Z_B->table[5] 1000
addmsg /g/soma /g/soma/KCa VOLTAGE Vm
addmsg /g/soma/KCa /g/soma CHANNEL Gk Ek
addmsg /g/soma/Ca /g/soma/KCa CONCEN Ca
create hsolve /g/solve
setfield /g/solve path /g/##[][TYPE=compartment] chanmode 1
call /g/solve SETUP
reset
step 5
deletemsg /g/soma/KCa 1 -incoming
step 5
echo CONCEN deleted: set up {getfield /g/solve ncompts}
