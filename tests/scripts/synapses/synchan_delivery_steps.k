// korvale
// Spikes reach their synapses after the delay of each synapse, also after a
// synapse in the middle is deleted. dt = 2^-10 s; each spikegen fires in
// the step its driver is raised, and its task runs before the channels', so
// a spike of step s on a synapse of due count d = (int)(delay/dt + 0.9) is
// delivered in step s + d. Weights are powers of two, so each line (step,
// then the weight sum delivered to c0 and to c1 in that step, then both
// channels' pending counts) shows which events arrived.
//   c0: s0 (w 1, 0 dt: d 0), s1 (w 2, 2.05 dt: d 2), s2 (w 4, 3.7 dt: d 4),
//       s0 again (w 8, 10 dt: d 10); c1: s2 (w 1, 0.2 dt: d 1),
//       s1 (w 2, 1 dt: d 1), s0 (w 4, 0.05 dt: d 0).
//   Fired: s0 and s1 at 3, s2 at 4, s1 at 5, s2 at 8, s0 at 9; before step 6
//   the message s1 -> c0 is deleted, with its event due at 7.
//   c0 receives 1 at 3, 2 at 5, 4 at 8, 1 at 9, 4 at 12, 8 at 13, 8 at 19;
//   c1 receives 4 at 3, 2 at 4, 1 at 5, 2 at 6, 1 + 4 at 9.
float dt = {1.0 / 1024}
setclock 0 {dt}
int k
for (k = 0; k < 3; k = k + 1)
  create spikegen /d{k}
  setfield /d{k} thresh 0
  create spikegen /s{k}
  setfield /s{k} thresh 0.5 abs_refract 0
  addmsg /d{k} /s{k} INPUT thresh
end
create synchan /c0
create synchan /c1
setfield /c0 tau1 1e-3 tau2 2e-3 gmax 1e-9
setfield /c1 tau1 1e-3 tau2 2e-3 gmax 1e-9
addmsg /s0 /c0 SPIKE
addmsg /s1 /c0 SPIKE
addmsg /s2 /c0 SPIKE
addmsg /s0 /c0 SPIKE
addmsg /s2 /c1 SPIKE
addmsg /s1 /c1 SPIKE
addmsg /s0 /c1 SPIKE
function syn(c, i, w, d)
  setfield {c} synapse[{i}].weight {w} synapse[{i}].delay {{d} * dt}
end
syn /c0 0 1 0
syn /c0 1 2 2.05
syn /c0 2 4 3.7
syn /c0 3 8 10
syn /c1 0 1 0.2
syn /c1 1 2 1
syn /c1 2 4 0.05
addtask Simulate /##[CLASS=spiking] -action PROCESS
addtask Simulate /##[CLASS=synchannel] -action PROCESS
reset
float a0 = 0
float a1 = 0
int i
for (i = 1; i <= 24; i = i + 1)
  for (k = 0; k < 3; k = k + 1)
    setfield /d{k} thresh 0
  end
  if (i == 3)
    setfield /d0 thresh 1
    setfield /d1 thresh 1
  end
  if (i == 4)
    setfield /d2 thresh 1
  end
  if (i == 5)
    setfield /d1 thresh 1
  end
  if (i == 6)
    deletemsg /c0 1 -incoming
  end
  if (i == 8)
    setfield /d2 thresh 1
  end
  if (i == 9)
    setfield /d0 thresh 1
  end
  step 1
  echo {i} {round {({getfield /c0 activation} - a0) * dt}} {round {({getfield /c1 activation} - a1) * dt}} {getfield /c0 pending_events} {getfield /c1 pending_events}
  a0 = {getfield /c0 activation}
  a1 = {getfield /c1 activation}
end
