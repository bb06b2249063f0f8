// korvale
// A generator's spike reaches the channels after it in its pass in the
// step it fires, on any number of threads: spike_same_step_model.k (one
// generator firing at step 1 into 1200 synchans with delay 0, all in one
// pass, the 1000 after it a run long enough to share) run on 1, 2, 4 and 8
// threads, and with KORVALE_SHARED_RUN_MIN=1 so that even short runs are
// shared, prints the same Gk of every channel, byte for byte. The values
// of one thread are those of the stepped dual exponential after one spike
// of weight 1 (activation w/dt in the step it arrives, tau1 1 ms, tau2
// 2 ms, gmax 1 nS, dt 0.1 ms): X = (w/dt) tau1 (1 - exp(-dt/tau1)),
// Y = X tau2 (1 - exp(-dt/tau2)), Gk = norm Y, then X decays by
// exp(-dt/tau1) and Y takes the next X, giving 1.856453555e-10,
// 3.445701889e-10 and 4.797588642e-10 (worked in double precision; the
// channel keeps norm and activation in single) at steps 1 to 3 for the
// channels after the generator, and 0 then the same a step late for those
// before it, whose step comes before the spike.
str t
str m
foreach m (0 1)
  foreach t (1 2 4 8)
    sh "env KORVALE_THREADS="{t}" "`test {m} = 1 && echo KORVALE_SHARED_RUN_MIN=1`" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/spike_same_step_model.k 2>&1 | grep '^[0-9]' > out"{m}{t}".txt"
    sh "cmp -s out01.txt out"{m}{t}".txt && echo same as one thread: "{t}" threads, run minimum "{m}
  end
end
sh "grep -c . out01.txt"
sh "grep -E '/(a/c|z/c\[999\])' out01.txt | grep -E 'c( |\[199\])|z' | awk '{print $1, $2, $3}'"
