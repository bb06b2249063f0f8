// korvale
// Step counts and runs by time that cannot be carried out as written. A
// count below one, or beyond an int (here -1089988951089 and 2147483648),
// runs a single step. With clock 0 at period 0 a run by time would never
// end: it is refused as an invalid step size, and a run by count still goes.
step -1089988951089
step 2147483648
setclock 0 0
step 1 -time
step 2
echo {getclock 0}
