// korvale
// Two symcompartments joined as head and tail (Rm 1e8 ohm, Cm 1e-10 F,
// Ra 1e6 ohm each, Em 0), 1e-10 A into /a. After RESET each side with one
// neighbour of equal Ra has coefficient (1 + Ra/Ra)/2 = 1, the free side
// 0.5: /a coeff 0.5, coeff2 1 (its CONNECTHEAD, type 2, from /b); /b coeff
// 1 (CONNECTTAIL, type 1), coeff2 0.5. Both see each other through
// R = 1e6 * 1 ohm, so the steady state (1 s = 100 time constants) is the
// two-node ladder:
//   Va = I Rm (Rm + R)/(2 Rm + R) = 1e-2 * 1.01/2.01 = 5.024875622e-3 V
//   Vb = Va Rm/(Rm + R)                            = 4.975124378e-3 V
//   Im of /b = (Va - Vb)/R = 4.975124378e-11 A, of /a its negative.
// CHECK finds the head/tail pair complete and reports nothing.
setclock 0 1e-4
create symcompartment /a
create symcompartment /b
setfield /a Rm 1e8 Cm 1e-10 Ra 1e6 inject 1e-10
setfield /b Rm 1e8 Cm 1e-10 Ra 1e6
addmsg /a /b CONNECTTAIL Ra Vm
addmsg /b /a CONNECTHEAD Ra Vm
addtask Simulate /##[CLASS=membrane] -action PROCESS
check
reset
echo {getfield /a coeff} {getfield /a coeff2} {getfield /b coeff} {getfield /b coeff2}
step 10000
echo {getfield /a Vm} {getfield /b Vm} {getfield /b Im} {getfield /a Im}
