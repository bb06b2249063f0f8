// korvale
// A long cell's rows assembled and its potentials written back by four
// threads give the potentials of one thread, bit for bit, and both match
// backward Euler worked out by the model script itself
// (shared_rows_model.k).
str t
foreach t (1 4)
  sh "KORVALE_THREADS="{t}" $KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/shared_rows_model.k 2>&1 | grep -e '^c' -e 'moved' -e 'unlike' > out"{t}".txt"
  sh "grep -e moved -e unlike out"{t}".txt"
  sh "grep -c '^c\[' out"{t}".txt"
end
sh "cmp -s out1.txt out4.txt && echo potentials the same"
