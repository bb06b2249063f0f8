//korvale
// Under -nox a graph cannot be made (no form), and the model it would show
// still runs in batch mode: a passive compartment (Rm 1 ohm, Cm 1 F, inject
// 1 A) charges as V(t) = 1 - exp(-t), exact under exponential Euler:
// V(1 s) = 0.6321206 V.
create xform /f
create xgraph /f/g
create compartment /c
setfield /c Rm 1 Cm 1 Em 0 inject 1 initVm 0
setclock 0 0.01
addtask Simulate /##[CLASS=segment] -action PROCESS
addtask Simulate /##[CLASS=output] -action PROCESS
addmsg /c /f/g PLOT Vm *Vm *red
reset
step 100
echo {getfield /c Vm}
