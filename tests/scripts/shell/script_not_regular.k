// korvale
// Only regular files are scripts. A FIFO named fifo.k (its open would wait
// for a writer for ever), a link zero.k to /dev/zero (it never ends) and a
// directory dir.k are not found by include; a regular file is. A script
// that is not found is a parse error, which the batch run reports in its
// exit status 1.
sh "mkfifo fifo.k; ln -s /dev/zero zero.k; mkdir dir.k; echo 'echo regular ran' > plain.k"
include fifo
include zero
include dir
include plain
echo done
