// korvale
// Spike generators whose quiet steps the step threads share, and whose
// firing steps the main thread takes after each shared run, give the spikes
// of one thread: shared_spikegens_model.k run on one thread and on four
// writes the same spike file, and on four threads every driven generator
// fires at the steps worked out from its compartment's charging curve and
// its refractory period (shared_spikegens.awk), with the lines of each step
// in the generators' list order; the same with the receivers under
// solvers.
str t
foreach t (1 4)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_spikegens_model.k > out"{t}".txt 2>&1"
  sh "mv spikes.txt spikes"{t}".txt"
end
sh "cmp -s spikes1.txt spikes4.txt && echo spikes the same"
sh "awk -f $TESTDIR/shared_spikegens.awk drive.txt spikes4.txt"
// The receivers under solvers, on one thread and on four.
foreach t (1 4)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_spikegens_model.k 1 > solved"{t}".txt 2>&1"
  sh "mv spikes.txt solved_spikes"{t}".txt"
end
sh "cmp -s solved_spikes1.txt solved_spikes4.txt && echo solved: spikes the same"
sh "awk -v solved=1 -f $TESTDIR/shared_spikegens.awk drive.txt solved_spikes4.txt"
