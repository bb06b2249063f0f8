//korvale
// What a solver does not see or does not write back is said once.
// 1. At SETUP: a solved element whose fields messages from outside read,
//    but which the chanmode does not write back (chanmode 2 writes back
//    only the compartments' Vm; chanmode 3 writes the rest on its output
//    clock, but a channel's Gk and Ik only in chanmodes 4 and 5).
// 2. After SETUP: a message added to a solved element (warned once for the
//    element, not for a second one), a message from a solved element whose
//    values are not written back, and a field set with setfield that the
//    solver steps on without (no HPUT before the next step). HPUT takes it
//    in, and in chanmodes 0 and 1, where the elements are the state, HPUT
//    is accepted and does nothing, so one script serves every chanmode:
//    with 50 pA set into the soma's inject the soma's Vm after one step is
//    the same in chanmodes 0 and 2: one backward-Euler step of the soma
//    and dendrite (Rm 1e9, Cm 1e-11, Ra 1e7, Em -70 mV; on the soma 1 pS
//    of K at -80 mV), the 2x2 system solved by Cramer's rule in python:
//    -0.06966948707 (the fields in single precision move it by 3e-10).
// A correct model (chanmode 4, every reader written back, HPUT after
// setfield) prints none of these warnings; nor does a field set after
// SETUP and followed by reset or HRESTORE, which read every solved element
// anew: the K channel's Gbar raised to 1 nS so gives the soma the Vm of a
// cell built with 1 nS, 50 backward-Euler steps of the same 2x2 system
// (with the gate at its steady state 1, the conductance is Gbar), by hand
// in python: -0.07176665343.
setclock 0 1e-4
addtask Simulate /##[CLASS=hsolver] -action PROCESS
addtask Simulate /##[CLASS=membrane] -action PROCESS
create compartment /other
setfield /other Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
float gbar = 1e-12  // S
function cell(mode)
  create neutral /c
  create compartment /c/soma
  setfield /c/soma Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07
  create compartment /c/dend
  setfield /c/dend Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.07 initVm -0.07
  addmsg /c/soma /c/dend AXIAL Vm
  addmsg /c/dend /c/soma RAXIAL Ra Vm
  create tabchannel /c/soma/K
  setfield /c/soma/K Ek -0.08 Gbar {gbar} Xpower 1
  call /c/soma/K TABCREATE X 1 -0.1 0.1
  setfield /c/soma/K X_A->table[0] 1000 X_A->table[1] 1000 X_B->table[0] 1000 X_B->table[1] 1000
  addmsg /c/soma /c/soma/K VOLTAGE Vm
  addmsg /c/soma/K /c/soma CHANNEL Gk Ek
  create Ca_concen /c/soma/Ca
  setfield /c/soma/Ca B 1e6 tau 0.02 Ca_base 5e-5
  // Readers outside the solver.
  addmsg /c/soma/Ca /other INJECT Ca
  addmsg /c/soma/K /other EREST Gk
  create hsolve /c/solve
  setfield /c/solve path /c/##[][TYPE=compartment] chanmode {mode}
  call /c/solve SETUP
  reset
end
int mode
str how
for (mode = 2; mode <= 4; mode = mode + 1)
  echo chanmode {mode}:
  cell {mode}
  delete /c
end
echo after SETUP, chanmode 2:
cell 2
addmsg /other /c/dend INJECT inject
addmsg /other /c/dend INJECT Vm
addmsg /c/soma /other EREST Vm
addmsg /c/soma/Ca /other EREST Ca
setfield /c/soma inject 5e-11
setfield /c/dend inject 5e-11
call /c/solve HPUT /c/dend
step 1
step 1
delete /c
foreach mode (0 2)
  echo setfield and HPUT, chanmode {mode}:
  cell {mode}
  setfield /c/soma inject 5e-11
  call /c/solve HPUT /c/soma
  step 1
  if ({mode} == 2)
    call /c/solve HGET /c/soma
  end
  echo soma {getfield /c/soma Vm}
  delete /c
end
echo a correct model:
cell 4
setfield /c/soma inject 5e-11
call /c/solve HPUT /c/soma
step 2
echo done
delete /c
foreach how (built reset HRESTORE)
  if ({how} == "built")
    gbar = 1e-9
    cell 2
  else
    gbar = 1e-12
    cell 2
    setfield /c/soma/K Gbar 1e-9
    if ({how} == "reset")
      reset
    else
      call /c/solve HRESTORE
    end
  end
  step 50
  echo Gbar 1 nS {how}: soma {getfield /c/soma Vm}
  delete /c
end
