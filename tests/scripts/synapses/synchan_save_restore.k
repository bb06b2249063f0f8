// korvale
// save and restore of a synchan's conductance state and pending queue. A
// pulsegen (free running, pulses of one step every 0.6 ms from 0.5 ms)
// drives a spikegen with two SPIKE messages to one synchan, delays 2 ms and
// 3.5 ms (due counts (int)(20 + 0.9) = 20 and (int)(35 + 0.9) = 35 steps of
// 0.1 ms). After 25 steps four spikes (steps 6, 12, 18, 24) have left and
// none has arrived: 8 events pending. The file then holds "TYPE2\n", and
// per element its path, a newline, a 32-bit count and its doubles:
// synchan 2 x 8 + 4 = 20 doubles, spikegen 1: 6 + (3 + 4 + 160) + (3 + 4 + 8)
// = 188 bytes. Run A goes on 60 steps from there; run B resets (emptying the
// queue), restores and goes on the same 60 steps. With no further spikes
// (the spikegen's threshold raised) both deliver the same events at the same
// steps, so Gk, X and Y agree to the last digit and the queue empties alike.
floatformat %0.17g
setclock 0 1e-4
create pulsegen /p
setfield /p level1 1 width1 1e-4 delay1 5e-4 baselevel 0 trig_mode 0
create spikegen /g
setfield /g thresh 0.5 abs_refract 0
addmsg /p /g INPUT output
create synchan /s
setfield /s tau1 1e-3 tau2 3e-3 gmax 1e-9
addmsg /g /s SPIKE
addmsg /g /s SPIKE
setfield /s synapse[0].delay 2e-3 synapse[1].delay 3.5e-3
addtask Simulate /s -action INIT
addtask Simulate /p -action PROCESS
addtask Simulate /g -action PROCESS
addtask Simulate /s -action PROCESS
function run_on
  int k
  str trace = ""
  setfield /g thresh 100
  for (k = 0; k < 60; k = k + 1)
    step
    trace = trace @ " " @ {getfield /s Gk}
  end
  setfield /g thresh 0.5
  return {trace} @ " " @ {getfield /s X} @ " " @ {getfield /s Y} @ " " @ {getfield /s pending_events}
end
reset
step 25
echo pending at save {getfield /s pending_events}
echo {save /s,/g queue.dat}
sh "wc -c < queue.dat"
str a = {run_on}
reset
step 25
reset
echo pending after reset {getfield /s pending_events}
echo {restore queue.dat}
echo pending after restore {getfield /s pending_events}
str b = {run_on}
echo same {strcmp {a} {b}}
echo pending at the end {getarg {arglist {b}} -arg 63}
