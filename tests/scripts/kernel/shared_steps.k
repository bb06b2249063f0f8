// korvale
// The long passes of a step shared among four threads give the results of
// one thread, bit for bit as far as they are printed: the potentials of
// 3500 compartments and the spike times of 1500 cells (shared_steps_model.k).
// The model's passive compartments that read another's potential in the
// same pass are stepped in list order all the same. The channel that warns
// at every step warns as often on four threads as on one: 300 steps and
// the reset, 301 times. The reference compartment's potential matches the
// passive charging formula in both runs.
str t
foreach t (1 4)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_steps_model.k > out"{t}".txt 2>&1"
  sh "mv spikes.txt spikes"{t}".txt"
  sh "grep -c 'Warning - hh_update has no functional form for alpha' out"{t}".txt"
  sh "grep 'reference within' out"{t}".txt"
end
sh "cmp -s out1.txt out4.txt && echo potentials and warnings the same"
sh "cmp -s spikes1.txt spikes4.txt && echo spikes the same"
sh "test $(wc -l < spikes1.txt) -gt 0 && echo spikes were made"
