// korvale
// One spike source with 140 channels and a spike log among its targets:
// every target gets the spike, in the order the messages were added,
// whatever the number of targets and wherever the log stands among them.
// The source fires in step 0 (input held above threshold, refractory for
// the whole run) after the channels' step, so an event of due count
// d = (int)(delay/dt + 0.9) waits until the step numbered d + 1 and has
// left its channel's pending list after d + 2 steps. Channel k has delay
// (k mod 5) dt; c[5] has a second synapse from the same source with delay
// 6 dt. After each step the script counts the channels whose pending count
// differs from that rule.
float dt = {1.0 / 1024}
setclock 0 {dt}
create compartment /v
setfield /v initVm 0.5
create spikegen /s
setfield /s thresh 0 abs_refract 1
addmsg /v /s INPUT Vm
create spikehistory /h
setfield /h filename spikes.txt
int k
for (k = 0; k < 140; k = k + 1)
  create synchan /c[{k}]
  setfield /c[{k}] tau1 1e-3 tau2 2e-3 gmax 1e-9
  addmsg /s /c[{k}] SPIKE
  setfield /c[{k}] synapse[0].delay {(k % 5) * dt}
  if (k == 69)
    addmsg /s /h SPIKESAVE
  end
end
addmsg /s /c[5] SPIKE
setfield /c[5] synapse[1].delay {6 * dt}
addtask Simulate /c[] -action PROCESS
addtask Simulate /s -action PROCESS
reset
int n
int wrong
int want
for (n = 1; n <= 9; n = n + 1)
  step
  wrong = 0
  for (k = 0; k < 140; k = k + 1)
    want = 0
    if (n < (k % 5) + 2)
      want = 1
    end
    if (k == 5 && n < 8)
      want = want + 1
    end
    if ({getfield /c[{k}] pending_events} != want)
      wrong = wrong + 1
    end
  end
  echo "after" {n} "steps:" {wrong} "channels off the rule"
end
str line
openfile spikes.txt r
line = {readfile spikes.txt -linemode}
echo "log: '"{line}"'"
closefile spikes.txt
