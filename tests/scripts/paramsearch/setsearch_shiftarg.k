// korvale
// setsearch, shiftarg and remarg on hand-worked cases. A table of 5
// parameters: the indices alone set exactly those flags (0 2 -> 1 0 1 0 0,
// count 2); -add adds to them; -not clears the listed ones from all; -all
// sets every flag without reading the indices or recounting; an index out of
// range fails after the reset (every flag 0); -all with -not and -not with
// -add are refused; the path alone clears all flags.
create paramtableGA /ga
call /ga TABCREATE 4 5
function flags
  echo {getfield /ga search[0]} {getfield /ga search[1]} {getfield /ga search[2]} {getfield /ga search[3]} {getfield /ga search[4]} count {getfield /ga num_params_to_search}
end
echo result {setsearch /ga 0 2}
flags
echo result {setsearch /ga 3 -add}
flags
echo result {setsearch /ga 1 -not}
flags
echo result {setsearch /ga}
flags
echo result {setsearch /ga 5 -add -all}
flags
echo result {setsearch /ga -all -not}
echo result {setsearch /ga 1 -not -add}
echo result {setsearch /ga 0 9}
flags
create neutral /plain
echo result {setsearch /plain 0}
echo result {setsearch /nothing 0}
// shiftarg: two blanks, alpha, one blank, beta, two blanks, gamma.
echo [{shiftarg "  alpha beta  gamma"}] [{remarg}]
echo [{shiftarg {remarg}}] [{remarg}]
echo [{shiftarg single}] [{remarg}]
echo [{shiftarg "   "}] [{remarg}]
str r = {shiftarg "one two"}
echo [{shiftarg}] [{remarg}]
echo [{shiftarg a b}] [{remarg}]
