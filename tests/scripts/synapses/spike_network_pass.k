// korvale
// A network whose generators and channels share one pass gives one
// thread's answer on any number of threads: spike_network_pass_model.k (500
// cells, delay 0, a cascade of spikes from 20 driven cells) run with the
// channels and generators in one pass of 1000 elements on 1, 2, 4 and 8
// threads and with KORVALE_SHARED_RUN_MIN=1, prints the same synapses and
// writes the same spikes and Gk traces, byte for byte; and each
// channel first conducts at the step that the delivery rule gives from its
// sources' first spikes (spike_network_pass.awk).
str t
str m
foreach m (0 1)
  foreach t (1 2 4 8)
    sh "env KORVALE_THREADS="{t}" "`test {m} = 1 && echo KORVALE_SHARED_RUN_MIN=1`" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/spike_network_pass_model.k 2>&1 | grep '^syn ' > out"{m}{t}".txt"
    sh "mv spikes.txt spikes"{m}{t}".txt"
    sh "mv gk.txt gk"{m}{t}".txt"
    sh "cmp -s out01.txt out"{m}{t}".txt && cmp -s spikes01.txt spikes"{m}{t}".txt && cmp -s gk01.txt gk"{m}{t}".txt && echo same as one thread: "{t}" threads, run minimum "{m}
  end
end
sh "awk -f $TESTDIR/spike_network_pass.awk spikes01.txt out01.txt gk01.txt"
sh "test $(wc -l < spikes01.txt) -gt 500 && echo more than 500 spikes"
