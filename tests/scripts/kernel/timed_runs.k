// korvale
// A run by time takes the smallest number of steps whose total reaches the
// duration, a whole number of steps exactly, whatever time it starts from.
// Expected counts by hand: ceil(duration / dt), with durations that are
// whole numbers of steps (0.3, 1, 0.1 for dt 0.1; 0.3, 1e-5, 0.001 for
// dt 1e-5) giving exactly that number; 0 runs one step.
silent 2

function reach(dt, start_steps)
  setclock 0 {dt}
  reset
  step {start_steps}
end

// Runs one timed step from the start and prints how many steps it took.
function timed(dt, start_steps, duration)
  reach {dt} {start_steps}
  float before = {getstat -step}
  step {duration} -time
  echo {dt} {start_steps} {duration} {round {{getstat -step} - before}}
end

str d, start
foreach start (0 12 10000)
  foreach d (0.3 1 0.25 0.05 0.1 2.999 0.31 0)
    timed 0.1 {start} {d}
  end
end
foreach d (0.3 0.00001 0.000025 0.001 0.0012345)
  timed 0.00001 1000000 {d}
end
// Without a duration a run lasts as long as the time simulated so far:
// from 1.2 with dt 0.1, 12 steps.
reach 0.1 12
float before = {getstat -step}
step -time
echo no duration {round {{getstat -step} - before}}
