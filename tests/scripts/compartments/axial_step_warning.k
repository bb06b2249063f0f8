// korvale
// At RESET, compartments stepped on their own whose axial time constant
// (Cm times the axial resistance to a neighbour) is below their step are
// counted and named once, with the remedy. A chain c0 - c1 - c2, Cm 1e-12 F,
// Ra of c1 1e7 ohm and of c2 1e8 ohm (c0's own Ra links to no parent):
//   c0: its child c1's Ra, 1e7 ohm: 1e-5 s
//   c1: its own Ra 1e7 ohm (to c0) and c2's 1e8: 1e-5 s
//   c2: its own Ra 1e8 ohm: 1e-4 s
// so dt 5e-6 s finds none, 2e-5 s two, 2e-4 s all three. Two
// symcompartments of Ra 1e7 and 3e7 ohm link through (1e7 + 3e7)/2: 2e-5 s
// for both. A lone compartment (no axial link) and the chain under the Hines
// solver (which resets its compartments itself, in chanmode 4) never warn.
create compartment /c0
create compartment /c1
create compartment /c2
setfield /c0 Ra 1e9 Cm 1e-12 Rm 1e9
setfield /c1 Ra 1e7 Cm 1e-12 Rm 1e9
setfield /c2 Ra 1e8 Cm 1e-12 Rm 1e9
addmsg /c0 /c1 AXIAL Vm
addmsg /c1 /c0 RAXIAL Ra Vm
addmsg /c1 /c2 AXIAL Vm
addmsg /c2 /c1 RAXIAL Ra Vm
create compartment /lone
setfield /lone Ra 1 Cm 1e-12
addtask Simulate /##[CLASS=membrane] -action PROCESS
echo dt 5e-6
setclock 0 5e-6
reset
echo dt 2e-5
setclock 0 2e-5
reset
echo dt 2e-4
setclock 0 2e-4
reset
echo reset again warns again, once
reset
delete /c0
delete /c1
delete /c2
create symcompartment /s1
create symcompartment /s2
setfield /s1 Ra 1e7 Cm 1e-12 Rm 1e9
setfield /s2 Ra 3e7 Cm 1e-12 Rm 1e9
addmsg /s1 /s2 CONNECTTAIL Ra Vm
addmsg /s2 /s1 CONNECTHEAD Ra Vm
echo sym dt 1e-5
setclock 0 1e-5
reset
echo sym dt 3e-5
setclock 0 3e-5
reset
delete /s1
delete /s2
echo solved
create compartment /c0
create compartment /c1
setfield /c0 Ra 1e9 Cm 1e-12 Rm 1e9
setfield /c1 Ra 1e7 Cm 1e-12 Rm 1e9
addmsg /c0 /c1 AXIAL Vm
addmsg /c1 /c0 RAXIAL Ra Vm
create hsolve /solve
setfield /solve path /c0,/c1 chanmode 4
call /solve SETUP
echo solving {getfield /solve ncompts}
setclock 0 2e-4
reset
echo end
