// korvale
// With the default maximum of 10, the first ten errors of a script run are
// reported and counted; the eleventh prints "Exceeded the maximum number of
// errors (10)" after its prefix, then a newline on the way back to the top
// level, and the loop is abandoned before its echo of 11. Each report is
// preceded by the location of the error statement (line 10).
int i
for (i = 1; i <= 20; i = i + 1)
    // the caller's text follows the prefix on the same line
    error
    echo counted {i}
end
