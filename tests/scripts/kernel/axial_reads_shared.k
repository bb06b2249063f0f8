// korvale
// Compartments that read their neighbours' potentials (axial_reads_shared_model.k)
// give on 2, 4 and 8 threads the output of one thread, every potential as
// printed; the ring whose reads are of a finished pass (INIT) matches the
// exponential-Euler recurrence worked out by hand in the model on each.
str t
foreach t (1 2 4 8)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/axial_reads_shared_model.k > out"{t}".txt 2>&1"
  sh "grep -e 'within' -e 'apart' out"{t}".txt"
end
foreach t (2 4 8)
  sh "cmp -s out1.txt out"{t}".txt && echo "{t}" threads: the same as one"
end
