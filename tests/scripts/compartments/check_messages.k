// korvale
// CHECK reports of the compartment types and hh_channel, in the order the
// handlers test them: /a sends AXIAL to /b but gets no RAXIAL back ("Missing
// RAXIAL IN msg."); /b, which receives that AXIAL with Ra 0, reports
// "Invalid Ra."; /z has Rm 0 ("Invalid Rm."); /h is a channel without any
// incoming message ("Missing v msg."); /s, a symcompartment with Ra 0,
// reports "Invalid Ra.". /ok, fully wired with /b2, reports nothing, and an
// hh_channel whose only message is not VOLTAGE (/h2) passes.
create compartment /a
setfield /a Ra 1e6
create compartment /b
addmsg /a /b AXIAL Vm
create compartment /z
setfield /z Rm 0
create hh_channel /h
create symcompartment /s
create compartment /ok
create compartment /b2
setfield /ok Ra 1e6
setfield /b2 Ra 1e6
addmsg /ok /b2 AXIAL Vm
addmsg /b2 /ok RAXIAL Ra Vm
create hh_channel /h2
addmsgdef /h2 PROBE value
addmsg /ok /h2 PROBE Vm
addtask Simulate /##[CLASS=segment] -action PROCESS
check
