// korvale
// The simulation loop calls the compartments' steps without their handlers'
// dispatch only while no trace is due: a handler's trace line,
// "%s : '%s' action '%s'" (ActionHeader), comes for every step in which the
// global debug level plus its own DEBUG_ level exceeds 1, whether debugfunc
// set the level between steps or a script PROCESS (/x) earlier in the same
// pass did. An element deleted in the middle of a run (/y, by /x's PROCESS)
// leaves the others their own steps: the gateless channel /h after it still
// computes Ik = (Ek - V) Gbar from /a's new potential.
// /a and /s: Rm 1e8 ohm, Cm 1e-10 F, inject 1e-10 A from 0 at dt 0.1 ms, so
// after n steps V = 0.01 (1 - e^(-n/100)) exactly under exponential Euler:
//   n = 5: 4.877057550e-04;  n = 7: 6.760618009e-04,
//   Ik = (0.05 - 6.760618009e-04) 1e-8 = 4.932393820e-10 A.
setclock 0 1e-4
function turnon
  if ({getfield /x on} == 1)
    debugfunc Compartment 2
    debugfunc SymCompartment 2
  end
  if ({getfield /x on} == 2)
    delete /y
    setfield /x on 3
  end
end
function nothing
end
create neutral /x
addfield /x on
setfield /x on 0
addaction /x PROCESS turnon
create neutral /y
addaction /y PROCESS nothing
create compartment /a
create symcompartment /s
setfield /a,/s Rm 1e8 Cm 1e-10 Em 0 inject 1e-10 initVm 0
create hh_channel /h
setfield /h Ek 0.05 Gbar 1e-8 Xpower 0 Ypower 0
addmsg /a /h VOLTAGE Vm
addtask Simulate /x,/y,/a,/h,/s -action PROCESS
reset
step
echo one
debugfunc Compartment 2
step
echo two
debugfunc Compartment 0
step
echo three
setfield /x on 1
step
echo four
setfield /x on 0
debugfunc Compartment 0
debugfunc SymCompartment 0
step
echo five {getfield /a Vm} {getfield /s Vm}
setfield /x on 2
step 2
echo six {getfield /a Vm} {getfield /s Vm} {getfield /h Ik}
