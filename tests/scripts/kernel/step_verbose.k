// korvale
// Stepping: with dt 0.5, "step 3 -verbose" prints the status line after each
// step (time = steps * 0.5) and once more with the report; the counters run
// on across step commands and return to 0 only at reset. "step 0" and a word
// that is no number run one step; "step 2 -time" runs until 2 time units have
// passed: 4 steps of 0.5.
setclock 0 0.5
step 3 -verbose
step 2
reset
step 0
step abc
step 2 -time
