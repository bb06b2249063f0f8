// korvale
// A model dumped with simdump -all and rebuilt from the dump after
// deleteall -force is the same model: every field of every element (shown
// with 17 significant digits, so that doubles compare bit for bit) and
// every message (showmsg) are equal, compared with cmp on the two listings,
// and the rebuilt model steps to exactly the values the original reached.
// The model: a Hodgkin-Huxley soma (the squid parameters of hh_soma.k), a
// cable of three compartments, a vdep gate and channel, an extended field
// with a hostile text, an extended field that drives a message, an
// indirect field, a message type added to one element, a number-constant
// slot, a changed clock, an added class and a script action. What is
// expected is equality, "same", not values; the class is on /cable/c0 alone
// (1 1) and the action answers on /src.
// A second undump into the existing model adds no message (the counts of
// incoming messages stay); with initdump -allowmsgdup it adds them again
// (the soma's 3 incoming messages become 6).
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
create neutral /cable
int i
for (i = 0; i < 3; i = i + 1)
  create compartment /cable/c{i}
  setfield /cable/c{i} Rm 1.273239545e11 Ra 1.273239545e7 Cm 3.141592654e-13 \
      Em -0.065 initVm -0.065 dia 1e-6 len 1e-5
end
addmsg /soma /cable/c0 AXIAL Vm
addmsg /cable/c0 /soma RAXIAL Ra Vm
addmsg /cable/c0 /cable/c1 AXIAL Vm
addmsg /cable/c1 /cable/c0 RAXIAL Ra Vm
addmsg /cable/c1 /cable/c2 AXIAL Vm
addmsg /cable/c2 /cable/c1 RAXIAL Ra Vm
addmsg /cable/c2 /cable/c2 INJECT 2.5e-11
create vdep_gate /gate
setfield /gate alpha_A 3 alpha_F 1e30 beta_A 1 beta_F 1e30
create vdep_channel /chan
setfield /chan gbar 2 Ek 0.05
addmsg /soma /gate VOLTAGE Vm
addmsg /soma /chan VOLTAGE Vm
addmsg /gate /chan MULTGATE m 3
create neutral /src
addfield /src note
setfield /src note "a; b {echo boom} $1 // \"q\" c\d"
addfield /src drive
setfield /src drive 1e-11
addmsg /src /cable/c1 INJECT drive
addfield /cable/c2 sv -indirect /soma Vm
addmsgdef /cable/c2 EXTRA level -type 40
addmsg /src /cable/c2 EXTRA drive
useclock /chan 2
addclass /cable/c0 dumpedclass
function saywho
  echo saywho {argv 1} {el .}
end
addaction /src SAYWHO saywho
setclock 2 1e-5
addtask Simulate /##[CLASS=gate] -action PROCESS
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=membrane] -action PROCESS
reset

function listing(file)
  str e
  foreach e ({el /##})
    showmsg {e} >> {file}
    showfield {e} * >> {file}
  end
end

function state
  str s = {getfield /soma Vm} @ " " @ {getfield /soma/Na X} @ " " @ {getfield /soma/K X}
  s = s @ " " @ {getfield /cable/c2 Vm} @ " " @ {getfield /chan Gk}
  return {s}
end

// Dumped at rest, stepped on; then rebuilt from the dump and stepped the same.
simdump rest.k -all
step 300
str original = {state}
// Mid-run: the state variables themselves go into the dump.
listing before.txt
simdump running.k -all

// deleteall -force sets clock 0 back to 1 s; clocks are not part of a dump.
deleteall -force
setclock 0 1e-5
include rest
reset
step 300
echo steps the same: {strcmp {original} {state}}

deleteall -force
include running
listing after.txt
sh "cmp before.txt after.txt && echo same"
echo {countelementlist /cable/c0[CLASS=dumpedclass]} {countelementlist /##[CLASS=dumpedclass]}
call /src SAYWHO

// Undumping into the model that now exists adds no message.
include running
echo {getmsg /soma -count} {getmsg /cable/c1 -count}
// Unless asked to.
sh "sed 's/^initdump -version 3/initdump -version 3 -allowmsgdup/' running.k > again.k"
include again
echo {getmsg /soma -count}
