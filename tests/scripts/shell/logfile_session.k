// korvale
// An interactive session typed on standard input (see logfile_session.stdin;
// standard output goes to a file): two stretches of logging into two files
// and a last "logfile -off" with no log open. Each log holds an empty line,
// "logging started at" and the date, an empty line, then every prompt shown
// after the header and every line typed while logging (the line that opened
// the log is typed before it exists; the "logfile -off" that closes it is
// typed while it is open), echo's output, and the trailer framed the same
// way. The dates are masked by sed; its listing goes to standard error,
// which is all the comparison sees.
