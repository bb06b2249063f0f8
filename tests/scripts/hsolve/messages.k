//korvale
// What the solver reads from the compartments' messages each step. Every
// compartment: Rm 1e9 ohm, Cm 1e-11 F, Em -70 mV, dt 0.1 ms. Expected
// values are one backward-Euler step V1 = (V0 + k (inject + Em/Rm + sum Gk
// Ek))/(1 + dt/(Rm Cm) + k sum Gk), k = dt/Cm, worked by hand with the
// fields rounded to single precision:
//  /m1: two INJECT messages (0.1 and 0.2 nA) sum into inject (3e-10 in
//       single precision: 2.999999971e-10) and Im; an EREST message sets Em
//       to -50 mV before it is used: V1 = -0.06683168349.
//  /m2: a channelA of 0.1 nS at Ek 0: V1 = -0.06993076192; a channelC beside
//       it is warned about and left out (it keeps Gk elsewhere).
//  /m3: two compartments with computeIm, 10 pA into a, Ra(b) 1e8 ohm: Im is
//       the axial current at the start of the step, (Va - Vb)/Ra(b) into b
//       after the first step's Va -0.06990917303, Vb -0.06999181766.
maxerrors 100
setclock 0 1e-4
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create compartment /src1
create compartment /src2
create compartment /src3
setfield /src1 inject 1e-10
setfield /src2 inject 2e-10
setfield /src3 Em -0.05
function compt(path)
    create compartment {path}
    setfield {path} Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 Ra 1e8
end
create neutral /m1
compt /m1/c
addmsg /src1 /m1/c INJECT inject
addmsg /src2 /m1/c INJECT inject
addmsg /src3 /m1/c EREST Em
create hsolve /m1/solve
setfield /m1/solve path ../c
call /m1/solve SETUP
create neutral /m2
compt /m2/c
create channelA /m2/c/ch
create channelC /m2/c/cc
addmsg /m2/c/ch /m2/c CHANNEL Gk Ek
addmsg /m2/c/cc /m2/c CHANNEL Gk Ek
create hsolve /m2/solve
setfield /m2/solve path ../c
call /m2/solve SETUP
create neutral /m3
compt /m3/a
compt /m3/b
setfield /m3/a inject 1e-11
addmsg /m3/a /m3/b AXIAL Vm
addmsg /m3/b /m3/a RAXIAL Ra Vm
create hsolve /m3/solve
setfield /m3/solve path ../#[TYPE=compartment] computeIm 1
call /m3/solve SETUP
echo msgcompts {getfield /m1/solve msgcompts[0]} {getfield /m2/solve msgcompts[0]} {getfield /m3/solve msgcompts[0]}
reset
setfield /m2/c/ch activation 1e-10 Ek 0
step 1
echo {getfield /m1/c inject} {getfield /m1/c Im} {getfield /m1/c Em} {getfield /m1/c Vm}
echo {getfield /m2/c Vm}
echo {getfield /m3/a Vm} {getfield /m3/b Vm} {getfield /m3/b Im}
step 1
echo {getfield /m3/b Im} {getfield /m3/a Im}
