// korvale
// addaction and deleteaction after reset: an element the schedule holds
// runs its new handler at the very next step (a script PROCESS on /a, and
// the compartment's own again after deleteaction), and /b, of the same
// type, is untouched; an element that answered no action of its pass at
// the last reset (a neutral given a script PROCESS) is said to wait for the
// next reset, and runs from there.
function myproc(action)
  echo "  script" {getfield . name} {action} at step {getstat -step}
end
create compartment /a
create compartment /b
setfield /a Rm 1 Cm 1 Em 1 initVm 0
setfield /b Rm 1 Cm 1 Em 1 initVm 0
create neutral /n
setclock 0 1e-3
addtask Simulate /##[TYPE=compartment] -action PROCESS
addtask Simulate /n -action PROCESS
reset
step 1
echo step 1: a {{getfield /a Vm} > 0.0} b {{getfield /b Vm} > 0.0}
addaction /a PROCESS myproc
setfield /a Vm 0
setfield /b Vm 0
step 1
echo step 2: a {{getfield /a Vm} > 0.0} b {{getfield /b Vm} > 0.0}
deleteaction /a PROCESS
step 1
echo step 3: a {{getfield /a Vm} > 0.0}
addaction /n PROCESS myproc
step 1
echo reset
reset
step 1
