// korvale
// Warning prints the location and "* Warning - " whenever the stored
// silence level is 0 or below: the talkative levels -1 and -2 print it as
// 0 does; level 1 prints nothing. The caller's text (the echo) follows the
// prefix on the same line. Lines: the warnings stand on lines 10, 13, 16, 19.
// (With fewer than 20 warnings no maximum is reached.)
silent -1
// keep the statement numbers below fixed
echo start
warning
echo at minus one
silent -2
warning
echo at minus two
silent 1
warning
echo at one
silent 0
warning
echo at zero
