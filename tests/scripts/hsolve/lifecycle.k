//korvale
// The solver's life: copy, DUPLICATE, the refused numbered actions, delete.
// Two compartments a (root, 10 pA injected) and b (Ra 1e8 ohm), each Rm 1e9
// ohm, Cm 1e-11 F, Em -70 mV; dt 0.1 ms. The expected potentials after 100
// backward-Euler steps, a -0.06661046082 and b -0.0670866513, come from the
// 2x2 system of one step solved by Cramer's rule and iterated by hand
// (k = dt/Cm = 1e7, dt/(Rm Cm) = 0.01, dt/(Ra Cm) = 0.1). A copy of a set-up
// solver holds none of its arrays; DUPLICATE then shares them for the
// copied cell, and the duplicate keeps working when its original is deleted.
maxerrors 100
setclock 0 1e-4
addtask Simulate /##[CLASS=membrane] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create neutral /cell
create compartment /cell/a
create compartment /cell/b
setfield /cell/a Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 Ra 1e8 inject 1e-11
setfield /cell/b Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 Ra 1e8
addmsg /cell/a /cell/b AXIAL Vm
addmsg /cell/b /cell/a RAXIAL Ra Vm
create hsolve /cell/solve
setfield /cell/solve path ../#[TYPE=compartment]
call /cell/solve SETUP
copy /cell /cell2
echo copy {getfield /cell2/solve ncompts} {getfield /cell2/solve nfuncs} {getfield /cell2/solve path}
call /cell/solve DUPLICATE /cell2/solve /cell2/#[TYPE=compartment]
echo duplicate {getfield /cell2/solve ncompts} {getfield /cell2/solve readflag}
reset
step 100
echo {getfield /cell/a Vm} {getfield /cell/b Vm}
echo {getfield /cell2/a Vm} {getfield /cell2/b Vm}
// The original goes; its compartments run as elements again after the
// next reset, and the duplicate carries on.
silent 0
delete /cell/solve
silent 2
reset
step 100
echo {getfield /cell2/a Vm} {getfield /cell2/b Vm}
if ({getfield /cell/a Vm} > -0.07)
    echo /cell/a steps on its own
end
// Refusals.
call /cell2/solve HSEVENT 1 2
call /cell2/solve HPUT
call /cell2/solve HPUT /cell2/a
call /cell2/solve HGET
call /cell2/solve HRESTORE
call /cell2/solve HCHANGE 1 2
call /cell2/solve DUPLICATE
call /cell2/solve DUPLICATE /cell/a /cell/#[TYPE=compartment]
copy /cell2 /cell3
call /cell3/solve DUPLICATE /x /y
call /cell2/solve DUPLICATE /cell3/solve /cell3/a
echo {getfield /cell3/solve readflag} {getfield /cell3/solve path} {getfield /cell3/solve ncompts}
setfield /cell2/solve no_elminfo 1
call /cell2/solve HPUT /cell2/a
// Chanmode changed after SETUP: RESET and PROCESS refuse.
setfield /cell2/solve chanmode 2
reset
step 1
