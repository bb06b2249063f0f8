// korvale
// Elements deleted one statement at a time are freed as each statement
// ends; the schedule's lists are built again once, before the next step,
// from what is left. /b (Rm 1e9 ohm, Cm 1e-11 F, Em -0.07 V, inject 1e-10 A,
// dt 1e-4 s) charges by exponential Euler over the one step:
// Vm = Em + I Rm (1 - exp(-dt/(Rm Cm))) = -0.07 + 0.1 (1 - e^-0.01)
// = -0.0690050. With /b deleted too the task has no element and is left out
// of the working schedule, which showsched then lists empty.
setclock 0 1e-4
addtask Simulate /##[CLASS=membrane] -action PROCESS
create compartment /a
create compartment /b
create compartment /c
setfield /b Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 1e-10
reset
delete /a
delete /c
step
echo {getfield /b Vm}
delete /b
showsched
