// korvale
// Brute-force grid walks worked by hand. Parameter 0 additive, orig 10,
// range 4, scale 0.5, 5 divisions: s = 2, values 10 - 2 + k * 4/4 = 8, 9,
// 10, 11, 12. Multiplicative orig 1, range 4, scale 1, 3 divisions: 1/4,
// then times 4^(2/2): 0.25, 1, 4. Two parameters with 3 and 2 divisions
// (additive orig 0 range 1, scale 1 -> -1, 0, 1; and orig 5 range 2 scale 1
// -> 3, 7) give 6 points with parameter 0 fastest; the 6th UPDATE_PARAMS sets
// done and returns to the first point. EVALUATE keeps the strictly smaller
// match. A state file restored into a new table goes on with the same next
// point and keeps the best so far (0, 3; match 3, the first of the equal 3s).
create paramtableBF /bf
call /bf TABCREATE 2
initparamBF /bf 0 0 4 10 a
initparamBF /bf 1 1 4 1 b
call /bf INITSEARCH 0 5 0.5
echo {getfield /bf current[0]} {getfield /bf current[1]} done {getfield /bf done}
int i
for (i = 0; i < 5; i = i + 1)
  call /bf UPDATE_PARAMS
  echo {getfield /bf current[0]} done {getfield /bf done}
end
call /bf INITSEARCH 1 3 1
echo {getfield /bf current[1]}
call /bf UPDATE_PARAMS
echo {getfield /bf current[1]}
call /bf UPDATE_PARAMS
echo {getfield /bf current[1]} {getfield /bf current[0]}
create paramtableBF /odo
call /odo TABCREATE 2
initparamBF /odo 0 0 1 0 x
initparamBF /odo 1 0 2 5 y
call /odo INITSEARCH 0 3 1 1 2 1
function point(match)
  echo {getfield /odo current[0]} {getfield /odo current[1]} done {getfield /odo done}
  call /odo EVALUATE {match}
end
point 4
call /odo UPDATE_PARAMS
point 3
call /odo UPDATE_PARAMS
point 3
call /odo UPDATE_PARAMS
point 5
call /odo SAVE odo.state
create paramtableBF /odo2
call /odo2 RESTORE odo.state
call /odo2 UPDATE_PARAMS
echo restored {getfield /odo2 current[0]} {getfield /odo2 current[1]} best {getfield /odo2 best[0]} {getfield /odo2 best[1]} {getfield /odo2 best_match}
call /odo UPDATE_PARAMS
point 1
call /odo UPDATE_PARAMS
point 2
call /odo UPDATE_PARAMS
point 9
echo best {getfield /odo best[0]} {getfield /odo best[1]} {getfield /odo best_match} new {getfield /odo new_best_match}
