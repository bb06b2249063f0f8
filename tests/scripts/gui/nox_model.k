//korvale
// Under -nox a form cannot be made (the two lines of the form's report and
// the failed creation), and the model around it still runs in batch mode: a
// passive compartment (Rm 1 ohm, Cm 1 F, inject 1 A) charges as
// V(t) = 1 - exp(-t), exact under exponential Euler: V(1 s) = 0.6321206 V.
create xform /f
echo {exists /f}
create xbutton /f/b -script "echo pressed"
setclock 0 0.01
addtask Simulate /c -action PROCESS
create compartment /c
setfield /c Rm 1 Cm 1 Em 0 inject 1 initVm 0
reset
step 100
echo {getfield /c Vm}
