// korvale
// Spike events queued on the step threads give the network of one thread
// bit for bit (held_spikes_model.k, run on one thread and on four): the
// same spike file and the same Gk traces of its channels. The probe's spike
// leaves at step 1 with a delay of 20 steps, (int)(20 + 0.9) = 20 steps
// counted down by the channel's steps from step 2 on (the channels' pass
// comes before the generators'), and is delivered at step 22; the probe
// channel's Gk then follows the stepped dual exponential, in both runs.
str t
foreach t (1 4)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/held_spikes_model.k > out"{t}".txt 2>&1"
  sh "mv spikes.txt spikes"{t}".txt"
  sh "mv gk.txt gk"{t}".txt"
  sh "grep probe out"{t}".txt"
end
sh "cmp -s spikes1.txt spikes4.txt && echo spikes the same"
sh "cmp -s gk1.txt gk4.txt && echo Gk traces the same"
sh "test $(wc -l < spikes1.txt) -gt 1000 && echo more than 1000 spikes"
sh "test $(awk '$2 > 0 || $3 > 0 || $4 > 0 || $5 > 0' gk1.txt | wc -l) -gt 100 && echo the traced channels conduct"
