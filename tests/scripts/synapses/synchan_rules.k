// korvale
// Rules of the synaptic channel, each line checked by hand against them:
// - two MOD messages (0.5 and 4) multiply an ACTIVATION of 3 to 6;
// - frequency 0 and 1e-9 draw no random numbers, so the next draw after
//   stepping equals the next draw after the same seed without stepping;
// - RESET sets Gk to 0 and leaves Ik;
// - zero time constants are reported at RESET and leave Gk at 0, not NaN;
// - nodes_per_synapse of 0 or less is refused and the field kept;
// - nsynapses is read-only, X of a synchan2 hidden;
// - resetsynchanbuffers drops the pending events;
// - copy of a channel that has had SPIKE messages is refused, before them
//   it works.
setclock 0 1e-4
create spikegen /src
setfield /src thresh 3
create spikegen /half
setfield /half thresh 0.5
create spikegen /four
setfield /four thresh 4
create synchan /s
setfield /s tau1 1e-3 tau2 2e-3 gmax 1e-9
addmsg /src /s ACTIVATION thresh
addmsg /half /s MOD thresh
addmsg /four /s MOD thresh
create synchan /quiet
setfield /quiet tau1 1e-3 tau2 2e-3 gmax 1e-9 frequency 1e-9
addtask Simulate /##[CLASS=synchannel] -action INIT
addtask Simulate /##[CLASS=synchannel] -action PROCESS
randseed 9
reset
step 10
echo activation {getfield /s activation}
float after = {rand 0 1}
randseed 9
echo no draws {{rand 0 1} == after}
step
setfield /s Ik 5
reset
echo after reset Gk {getfield /s Gk} Ik {getfield /s Ik}
create synchan /zero
addmsg /src /zero ACTIVATION thresh
addtask Simulate /zero -action PROCESS
resched
reset
step 3
echo zero taus Gk {getfield /zero Gk}
setfield /s nodes_per_synapse 0
setfield /s nodes_per_synapse -1
echo nodes_per_synapse {getfield /s nodes_per_synapse}
setfield /s nsynapses 3
create synchan2 /s2
setfield /s2 X 1
delete /zero
delete /s2
create spikegen /g
addmsg /src /g INPUT thresh
addmsg /g /s SPIKE
setfield /s synapse[0].delay 0.5
addtask Simulate /g -action PROCESS
resched
reset
step
echo pending {getfield /s pending_events}
resetsynchanbuffers
echo pending after resetsynchanbuffers {getfield /s pending_events}
copy /quiet /quietcopy
echo copied {exists /quietcopy}
copy /s /scopy
echo copied {exists /scopy}
