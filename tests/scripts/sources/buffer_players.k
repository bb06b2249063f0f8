// korvale
// playback and periodic buffers replaying stored events, one line per case
// with the state after each step (the step at time t is the t+1-th after
// reset; clock 0 period 1, h = 0.5, eps = 0.1). The expected lines follow by
// hand from the players' rules: an event is due when its time (periodic:
// stime + time*scale) is at most now + eps and is played on time when it
// lies within now +- h; periodic restarts its cycle (stime = now) in the
// step that plays its last event, and a late event leaves state alone
// (mode 0) or sets it to 0 (mode 1).
setclock 0 1
addtask Simulate /##[CLASS=buffer] -action PROCESS

function run(path, nsteps)
  str line = ""
  int i
  reset
  for (i = 0; i < nsteps; i = i + 1)
    step 1
    line = line @ " " @ {getfield {path} state}
  end
  echo {path}:{line}
end

function player(type, path, mode, scale)
  create {type} {path}
  if ({type} == "periodic")
    setfield {path} mode {mode} scale {scale}
  end
end

// (1,5) (3,7): 0 5 5 7 0, played once per reset.
player playback /pb 0 0
putevent /pb 1 5 3 7
run /pb 6
run /pb 6
// (1,5) (2,7), scale 1: a new cycle at times 2 and 4.
player periodic /p1 0 1
putevent /p1 1 5 2 7
run /p1 6
// The same with scale 2: due at 2, 4; new cycle from 4: 6, 8.
player periodic /p2 0 2
putevent /p2 1 5 2 7
run /p2 9
// (0,5) (2,7): the event at 0 plays in the step of each restart and wins.
player periodic /p3 0 1
putevent /p3 0 5 2 7
run /p3 6
// (1,5) (1.2,7) (3,9): 1.2 falls due at t = 2, more than h late.
player periodic /p4 0 1
putevent /p4 1 5 1.2 7 3 9
run /p4 7
player periodic /p5 1 1
putevent /p5 1 5 1.2 7 3 9
run /p5 7
// Whole cycles within one step: a single event at 0, and scale 0; each
// step ends after at most one new cycle.
player periodic /p6 0 1
putevent /p6 0 3
run /p6 4
player periodic /p7 0 0
putevent /p7 1 4 2 6
run /p7 4
// No events: nothing happens.
player periodic /p8 0 1
player playback /p9 0 0
run /p8 3
run /p9 3
reset
echo stime after reset: {getfield /p1 stime}
