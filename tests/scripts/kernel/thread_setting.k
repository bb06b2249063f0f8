// korvale
// KORVALE_THREADS is reported on standard error, never into the results on
// standard output: a word, 0 and a negative count are no counts of threads;
// 100 and a number past any integer are above the 64 threads a step can
// use, and the report says 64 are used; a count above the processors (one
// more than nproc says) is kept and reported with the count used; a count
// within the processors is taken without a word.
str v
sh "echo 'echo ran' > tiny.k"
foreach v (1 two 0 -3 100 99999999999999999999)
  sh "KORVALE_THREADS="{v}" $KORVALE -nosimrc -batch -notty -silent 2 tiny.k 2> err.txt > out.txt"
  // The default count (D) depends on the machine.
  sh "cat out.txt; grep KORVALE_THREADS err.txt | sed '/is not a number/s/; [0-9]* are used/; D are used/'"
end
sh "KORVALE_THREADS=$(( $(nproc) + 1 )) $KORVALE -nosimrc -batch -notty -silent 2 tiny.k 2> err.txt > out.txt"
sh "cat out.txt; test $(nproc) -lt 64 && grep KORVALE_THREADS err.txt | sed 's/[0-9][0-9]*/N/g'"
