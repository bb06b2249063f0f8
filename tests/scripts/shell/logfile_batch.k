// korvale
// In batch mode nothing is typed and no prompt is shown, so the log holds
// only its header, echo's output (which standard output shows as well) and
// its trailer; the header and trailer lines on standard output go to
// /dev/null here because they carry the date, and sed masks the dates in the
// log. A log in a directory that does not exist is a counted error and no
// log is opened; an unknown option is a usage error.
logfile batch.log > /dev/null
echo in the log
echo part -nonewline
echo " end"
logfile -off > /dev/null
echo after the log
sh "sed -e 's/ at .*/ at DATE/' batch.log"
logfile /nonexistent-dir/x.log
echo not logged
logfile -bogus
sh "ls *.log"
