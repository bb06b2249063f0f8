// korvale
// A network whose generators and channels share one pass gives one
// thread's answer on any number of threads: spike_network_pass_model.k (500
// cells, delay 0, a cascade of spikes from 20 driven cells) run with the
// channels and generators in one pass of 1000 elements, and with one pass
// over the whole network, each on 1, 2, 4 and 8 threads and with
// KORVALE_SHARED_RUN_MIN=1, prints the same synapses and first conducting
// steps and logs the same spikes, byte for byte; and in every run each
// channel first conducts at the step that the delivery rule gives from its
// sources' first spikes (spike_network_pass.awk).
str t
str m
str p
foreach p (0 1)
  foreach m (0 1)
    foreach t (1 2 4 8)
      sh "env KORVALE_THREADS="{t}" "`test {m} = 1 && echo KORVALE_SHARED_RUN_MIN=1`" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/spike_network_pass_model.k "{p}" 2>&1 | grep -E '^(syn|first) ' > out"{p}{m}{t}".txt"
      sh "mv spikes.txt spikes"{p}{m}{t}".txt"
      sh "cmp -s out"{p}"01.txt out"{p}{m}{t}".txt && cmp -s spikes"{p}"01.txt spikes"{p}{m}{t}".txt && echo pass "{p}": same as one thread: "{t}" threads, run minimum "{m}
    end
  end
  sh "awk -f $TESTDIR/spike_network_pass.awk spikes"{p}"01.txt out"{p}"01.txt"
  sh "test $(wc -l < spikes"{p}"01.txt) -gt 500 && echo more than 500 spikes"
end
