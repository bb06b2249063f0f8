// korvale
// Symcompartments joined side to side by CONNECTCROSS both ways (Rm 1e8 ohm,
// Cm 1e-10 F, Ra 1e6 ohm each, Em 0), 1e-10 A into the first of each pair.
// A cross link counts on the coeff2 side: after RESET coeff 0.5 (no
// neighbour), coeff2 (1 + Ra/Ra)/2 = 1, so each sees the other through
// R = 1e6 * 1 ohm and the steady state (1 s = 100 time constants) is the
// two-node ladder:
//   V1 = I Rm (Rm + R)/(2 Rm + R) = 1e-2 * 1.01/2.01 = 5.024875622e-3 V
//   V2 = V1 Rm/(Rm + R)                            = 4.975124378e-3 V
// /d also takes an EREST message (Em 0, as it was), which steps it the way
// that reads every message: the same potentials.
setclock 0 1e-4
create neutral /n
addfield /n e
setfield /n e 0
create symcompartment /a
create symcompartment /b
create symcompartment /c
create symcompartment /d
setfield /a,/b,/c,/d Rm 1e8 Cm 1e-10 Ra 1e6 Em 0 initVm 0
setfield /a,/c inject 1e-10
addmsg /a /b CONNECTCROSS Ra Vm
addmsg /b /a CONNECTCROSS Ra Vm
addmsg /c /d CONNECTCROSS Ra Vm
addmsg /d /c CONNECTCROSS Ra Vm
addmsg /n /d EREST e
addtask Simulate /a,/b,/c,/d -action PROCESS
reset
echo {getfield /a coeff} {getfield /a coeff2} {getfield /b coeff} {getfield /b coeff2}
step 10000
echo {getfield /a Vm} {getfield /b Vm}
echo {getfield /c Vm} {getfield /d Vm}
