// korvale
// Clock periods: showclocks lists every clock with a nonzero period in number
// order; setclock refuses a number outside 0-99 or not a number at all, and a
// period that is negative or not finite, and then changes nothing; changing a
// set clock announces the change.
setclock 1 0.625
setclock 2 0.75
setclock 100 1
setclock 3 -1
setclock x 0.5
setclock 2 nan
setclock 1 inf
setclock 1 -inf
setclock 99999999999 1
showclocks
setclock 2 0.5
setclock 2 0.5
echo {getclock 2}
echo {getclock 0}
