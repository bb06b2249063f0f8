// korvale
// Step counts and runs by time that cannot be carried out as written. A
// count below one, or beyond an int (here -1089988951089 and 2147483648),
// runs a single step. With clock 0 at period 0 a run by time would never
// end: it is refused as an invalid step size, and a run by count still goes.
// So is a step too small to move the time on from 2 (1e-300); a duration
// that is not finite, or that needs more steps than an int counts (1e-3 in
// steps of 1e-300 from time 0), is refused as an invalid duration.
step -1089988951089
step 2147483648
setclock 0 0
step 1 -time
step 2
echo {getclock 0}
setclock 0 1
step 1e39 -time
step inf -time
step nan -time
setclock 0 1e-300
step 1e-3 -time
reset
step 1e-3 -time
echo {getstat -step}
