// exit with an argument is a usage error (the option parser's count message,
// then "usage: exit " with the empty usage text) and the script goes on; quit ends the program with status 0 before
// the last line.
exit now
echo still here
quit
echo not reached
