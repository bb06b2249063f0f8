// korvale
// Field and message rules of the compartments, worked from their
// definitions:
// - the prototype gives Rm = Cm = 1, every other field 0;
// - setting Em moves initVm along when initVm was within |Em|/1000 of the
//   old Em (-0.065 -> -0.07), and leaves it alone otherwise (-0.06 stays);
// - INJECT messages overwrite the inject field with their sum each step
//   (1e-12 + 2e-12 = 3e-12 A), and Im shows it;
// - of two EREST messages the later in the chain wins (-0.08);
// - a symcompartment without messages has coeff = coeff2 = 0.5 after RESET,
//   one with a single type-1 neighbour of equal Ra has coeff (1 + 1)/2 = 1;
// - balanceEm with one channel (an hh_channel without gates: Gk = Gbar) Gk 1e-8 S, Ek 0.05 V and Rm 1e8 ohm sets
//   Em = (Gk Rm + 1) V - Rm Gk Ek = 2 (-0.065) - 0.05 = -0.18 V, after which
//   the compartment rests at V = -0.065 (one step changes nothing); a
//   symcompartment in the path is skipped (Em stays 0).
setclock 0 1e-4
create compartment /c
echo {getfield /c Rm} {getfield /c Cm} {getfield /c Em} {getfield /c Ra} {getfield /c initVm}
setfield /c Em -0.065 initVm -0.065
setfield /c Em -0.07
echo {getfield /c initVm}
setfield /c initVm -0.06
setfield /c Em -0.05
echo {getfield /c initVm}

create compartment /i
create neutral /src
addfield /src one
addfield /src two
addfield /src e1
addfield /src e2
setfield /src one 1e-12 two 2e-12 e1 -0.07 e2 -0.08
addmsg /src /i INJECT one
addmsg /src /i INJECT two
addmsg /src /i EREST e1
addmsg /src /i EREST e2

create symcompartment /s0
create symcompartment /s1
create symcompartment /s2
setfield /s1 Ra 1e6
setfield /s2 Ra 1e6
addmsg /s2 /s1 CONNECTTAIL Ra Vm

create compartment /bal
setfield /bal Rm 1e8 Cm 1e-10 initVm -0.065
create hh_channel /bal/leak
setfield /bal/leak Gbar 1e-8 Ek 0.05
addmsg /bal/leak /bal CHANNEL Gk Ek
create symcompartment /bal/sym

addtask Simulate /##[CLASS=membrane] -action PROCESS
reset
step
echo {getfield /i inject} {getfield /i Im} {getfield /i Em}
echo {getfield /s0 coeff} {getfield /s0 coeff2} {getfield /s1 coeff} {getfield /s1 coeff2}
balanceEm /bal -0.065
balanceEm /bal/sym -0.065
echo {getfield /bal Em} {getfield /bal/sym Em}
reset
step 10
echo {getfield /bal Vm}
// A call without the voltage prints the usage.
balanceEm /bal
