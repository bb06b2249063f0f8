// korvale
// A randomspike with rate 1024/s and abs_refract 2^-11 s on a step of
// dt = 2^-17 s (all exact binary fractions, so the times are exact):
// realrate = rate/(1 - abs_refract rate) = 2048/s and the per-step
// probability p = realrate dt = 2^-6. After each event 64 steps are dead,
// then every step fires with probability p, so an interval is 64 + G - 1
// steps with G geometric on 1, 2, ...:
//   mean interval = 64 + 1/p - 1 = 127 steps, rate = 1/(127 dt) = 1032.063/s
//   sd = sqrt(1 - p)/p = 63.498 steps, CV = 0.499985
// (the dead-time-corrected Poisson train, in steps; continuous time would
// give 1024/s and 0.5). Measured over 10^6 steps, compared within 2%. The
// same seed then gives the same train again, and min_amp = max_amp makes
// every event's state 1.
setclock 0 {1.0 / 131072}
create randomspike /r
setfield /r rate 1024 abs_refract {1.0 / 2048}
addtask Simulate /r -action PROCESS
function train(nsteps)
  int k
  int last = -1
  int n = 0
  float s1 = 0
  float s2 = 0
  float isi
  int ok = 1
  for (k = 0; k < nsteps; k = k + 1)
    step
    if ({getfield /r state} > 0.5)
      if ({getfield /r state} != 1)
        ok = 0
      end
      if (last >= 0)
        isi = k - last
        s1 = s1 + isi
        s2 = s2 + isi * isi
        n = n + 1
      end
      last = k
    end
  end
  float mean = s1 / n
  float sd = {sqrt {s2 / n - mean * mean}}
  return {131072 / mean} @ " " @ {sd / mean} @ " " @ {ok} @ " " @ {n} @ " " @ {s1}
end
// Long stochastic runs use the lagged-Fibonacci generator: ran1 repeats its
// leading 18 bits every 259,200 draws, fewer than this run takes.
setrand -sprng
randseed 77
reset
str a = {train 1000000}
echo rate {getarg {arglist {a}} -arg 1}
echo cv {getarg {arglist {a}} -arg 2}
echo amplitudes {getarg {arglist {a}} -arg 3}
randseed 77
reset
str b = {train 20000}
randseed 77
reset
str c = {train 20000}
echo same train {strcmp {b} {c}}
