// korvale
// save and restore of every object type of these libraries that answers
// SAVE2: compartment, symcompartment, hh_channel, vdep_gate, vdep_channel.
// A Hodgkin-Huxley soma driven by 1 nA (the squid parameters of hh_soma.k)
// feeds a symcompartment pair and a vdep channel whose gate follows it.
// What is expected follows from the file's contract, not from values:
// after `restore` every saved double is the one saved (compared as
// 17-digit texts, which tell doubles apart bit for bit), and running on
// from the restored state repeats the run that followed the save exactly.
// The file starts with the six bytes "TYPE2\n"; each record is the path,
// a newline, a 32-bit count and that many doubles, so the file's size is
// 6 + sum over records of (path length + 1 + 4 + 8 count):
//   /soma 2, /soma/Na 2, /soma/K 2, /s1 2, /s2 2, /gate 1, /chan 2 values
//   = 6 + (6+4+16) + (9+4+16) + (8+4+16) + (4+4+16) + (4+4+16) + (6+4+8)
//       + (6+4+16) = 181 bytes.
// The neutral /src has no SAVE2 and is reported and left out.
floatformat %0.17g
setclock 0 1e-5
create compartment /soma
setfield /soma Rm 3.333333333e7 Cm 1e-10 Em -0.054387 initVm -0.065 inject 1e-9
create hh_channel /soma/Na
setfield /soma/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1 \
    X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 \
    X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 \
    Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 \
    Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035
create hh_channel /soma/K
setfield /soma/K Ek -0.077 Gbar 3.6e-6 Xpower 4 Ypower 0 \
    X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 \
    X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
addmsg /soma /soma/Na VOLTAGE Vm
addmsg /soma/Na /soma CHANNEL Gk Ek
addmsg /soma /soma/K VOLTAGE Vm
addmsg /soma/K /soma CHANNEL Gk Ek
create symcompartment /s1
create symcompartment /s2
setfield /s1 Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.065 initVm -0.065
setfield /s2 Rm 1e9 Cm 1e-11 Ra 1e7 Em -0.065 initVm -0.065
addmsg /soma /s1 INJECT Vm
addmsg /s1 /s2 AXIAL Ra Vm
addmsg /s2 /s1 RAXIAL Ra Vm
create vdep_gate /gate
setfield /gate alpha_A 3 alpha_F 1e30 beta_A 1 beta_F 1e30
create vdep_channel /chan
setfield /chan gbar 2 Ek 0.05
addmsg /soma /gate VOLTAGE Vm
addmsg /soma /chan VOLTAGE Vm
addmsg /gate /chan MULTGATE m 3
create neutral /src
addtask Simulate /##[CLASS=gate] -action PROCESS
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=membrane] -action PROCESS
reset

function state
  str s = {getfield /soma Vm} @ " " @ {getfield /soma previous_state}
  s = s @ " " @ {getfield /soma/Na X} @ " " @ {getfield /soma/Na Y}
  s = s @ " " @ {getfield /soma/K X} @ " " @ {getfield /soma/K Y}
  s = s @ " " @ {getfield /s1 Vm} @ " " @ {getfield /s1 previous_state}
  s = s @ " " @ {getfield /s2 Vm} @ " " @ {getfield /s2 previous_state}
  s = s @ " " @ {getfield /gate m}
  s = s @ " " @ {getfield /chan Ik} @ " " @ {getfield /chan Gk}
  return {s}
end

step 300
echo {save /##[TYPE!=neutral] state.dat}
echo {save /src state.dat -append}
str saved = {state}
str saved_soma = {getfield /soma Vm} @ " " @ {getfield /soma previous_state}
str saved_chan = {getfield /chan Ik} @ " " @ {getfield /chan Gk}
step 300
str after_save = {state}
echo moved on: {{strcmp {saved} {after_save}} != 0}
echo {restore state.dat}
echo restored: {strcmp {saved} {state}}
step 300
echo repeats: {strcmp {after_save} {state}}
sh "wc -c < state.dat"
sh "head -c 6 state.dat | od -An -c"

// /s2 is gone and /gate is now a compartment, which expects 2 values where
// the gate's record holds 1: both are reported, /gate keeps its value, and
// the records after them (/chan) are still read in step.
delete /s2
delete /gate
create compartment /gate
setfield /gate Vm 0.5
step 10
str gate_vm = {getfield /gate Vm}
echo {restore state.dat}
echo gate kept: {strcmp {gate_vm} {getfield /gate Vm}}
str now = {getfield /soma Vm} @ " " @ {getfield /soma previous_state}
echo soma restored: {strcmp {saved_soma} {now}}
now = {getfield /chan Ik} @ " " @ {getfield /chan Gk}
echo chan restored: {strcmp {saved_chan} {now}}

// save -append to a file that does not exist: refused, nothing written.
echo {save /soma none.dat -append}
sh "test -e none.dat || echo none.dat absent"
// A file that does not begin with TYPE2.
sh "echo TYPE1 data > bad.dat"
echo {restore bad.dat}
