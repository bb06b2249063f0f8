// korvale
// pulsegen timelines, clock 0 period 1: "value@t" at each time t where the
// output changes. Expected timelines by hand from the rules:
//   free run, delay1 10 width1 5 delay2 20 width2 5 (levels 1, 2, base 0):
//     width1 <= delay2 + width2, so T = 10 + 20 + 5 = 35; 1 on [10, 15),
//     2 on [30, 35) of each cycle;
//   width1 30 instead: T = delay1 + width1 = 40, 1 on [10, 40), never 2;
//   trigger and gate modes (delay1 5 width1 3 delay2 10 width2 2, base -1,
//     T = 17) driven by an input that is on at [100, 118), [120, 123) and
//     from 124: each rising edge restarts the pattern (tau = now - edge),
//     a level that stays on does not; before the first edge tau = T;
//     gate mode repeats the pattern, tau = (now - opening) mod 17, and
//     falls to the base at once when the gate closes.
setclock 0 1
create neutral /in
addtask Simulate /##[CLASS=device] -action PROCESS

function input_at(t)
  if ((t >= 100 && t < 118) || (t >= 120 && t < 123) || t >= 124)
    return 1
  end
  return 0
end

function timeline(path, nsteps, driven)
  str line = ""
  float last = -12345
  float out
  int t
  reset
  for (t = 0; t < nsteps; t = t + 1)
    if (driven)
      setfield /in x {input_at {t}}
    end
    step 1
    out = {getfield {path} output}
    if (out != last)
      line = line @ " " @ {out} @ "@" @ {t}
      last = out
    end
  end
  echo {path}:{line}
end

create pulsegen /free
setfield /free delay1 10 width1 5 delay2 20 width2 5 level1 1 level2 2 baselevel 0
timeline /free 75 0
setfield /free width1 30
timeline /free 85 0

create pulsegen /trig
setfield /trig trig_mode 1 delay1 5 width1 3 delay2 10 width2 2 level1 1 level2 2 baselevel -1
addmsg /in /trig INPUT x
reset
echo output after reset: {getfield /trig output} trig_time {getfield /trig trig_time}
timeline /trig 150 1

create pulsegen /gate
setfield /gate trig_mode 2 delay1 5 width1 3 delay2 10 width2 2 level1 1 level2 2 baselevel -1
addmsg /in /gate INPUT x
// Gate on over [100, 140) only.
function gate_at(t)
  return {t >= 100 && t < 140}
end
function gate_timeline
  str line = ""
  float last = -12345
  float out
  int t
  reset
  for (t = 0; t < 150; t = t + 1)
    setfield /in x {gate_at {t}}
    step 1
    out = {getfield /gate output}
    if (out != last)
      line = line @ " " @ {out} @ "@" @ {t}
      last = out
    end
  end
  echo /gate:{line}
end
gate_timeline
delete /trig
delete /gate

// Pulse numbers of LEVEL, WIDTH and DELAY messages are truncated toward
// zero: 2.9 selects pulse 2; 3 and -1.5 (-> -1) select none.
create pulsegen /msgs
create neutral /n
addmsg /n /msgs WIDTH x y
setfield /n x 2.9 y 7
reset
step 1
echo width2 from pulse 2.9: {getfield /msgs width2} width1 {getfield /msgs width1}
setfield /n x 3
step 1
setfield /n x -1.5
step 1
delete /msgs

// All delays and widths 0: the cycle has no length and the output is the
// base level, in free-run and in gate mode.
create pulsegen /zero
setfield /zero level1 1 level2 2 baselevel 4
reset
step 1
echo zero cycle, free run: {getfield /zero output}
setfield /zero trig_mode 2
addmsg /in /zero INPUT x
setfield /in x 1
step 2
echo zero cycle, gate on: {getfield /zero output}
