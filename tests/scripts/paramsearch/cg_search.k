// korvale
// paramtableCG. Derivative schedule: from the start point 0.5 the probes lie
// at 0.5 +- 0.002 / 1.4^k: 0.502, 0.498, 0.5014285714, 0.4985714286,
// 0.5010204082, 0.4989795918. The match sin(x) (summed as a series in double
// precision) gives d = cos(0.5) = 0.8775825619. On (x-3)^2 + 10 (y+1)^2
// from (0, 0) with ranges 10 the search ends with best within 1e-3 of
// (3, -1). A constant match has a zero gradient after two probe pairs: done
// after 1 + 4 updates. initparamCG: multiplicative centre 2, range 4 gives
// min 0.5 and max 8; an additive range below 1e-8 leaves the parameter
// unsearched; RANDOMIZE moves only the searched one, inside 0.5 .. 8.
// SAVEBEST's report read back by RESTOREBEST gives the same
// types, ranges and labels, and the best values to the report's 6 digits
// (3 and -1), also as centres; hand-written reports of its own form and of
// the YES/NO form of the other tables are read with their values.
function dsin(x)
  float term = x
  float sum = x
  int k
  for (k = 1; k < 12; k = k + 1)
    term = -term * x * x / ((2 * k) * (2 * k + 1))
    sum = sum + term
  end
  return {sum}
end
int i
float x
float y
create paramtableCG /cg
call /cg TABCREATE 1
initparamCG /cg 0 0 10 0.5 x
call /cg INITSEARCH
echo start {getfield /cg current[0]} state {getfield /cg state} best {getfield /cg best_match}
for (i = 0; i < 6; i = i + 1)
  x = {getfield /cg current[0]}
  call /cg EVALUATE {dsin {x}}
  call /cg UPDATE_PARAMS
  echo probe {getfield /cg current[0]}
end
while ({getfield /cg state} == 1)
  x = {getfield /cg current[0]}
  call /cg EVALUATE {dsin {x}}
  call /cg UPDATE_PARAMS
end
echo deriv {getfield /cg deriv[0]} dir {getfield /cg dir[0]}

create paramtableCG /q
call /q TABCREATE 2
initparamCG /q 0 0 10 0 x
initparamCG /q 1 0 10 0 y
call /q INITSEARCH
i = 0
while ({getfield /q done} == 0 && i < 5000)
  x = {getfield /q current[0]}
  y = {getfield /q current[1]}
  call /q EVALUATE {(x - 3) * (x - 3) + 10 * (y + 1) * (y + 1)}
  call /q UPDATE_PARAMS
  i = i + 1
end
float dx = {abs {{getfield /q best[0]} - 3}}
float dy = {abs {{getfield /q best[1]} + 1}}
echo quadratic done {getfield /q done} near {dx < 1e-3} {dy < 1e-3}
call /q SAVEBEST best.txt
create paramtableCG /back
call /back RESTOREBEST best.txt
echo restored {getfield /back num_params} {getfield /back type[1]} {getfield /back range[1]} labels {getfield /back label[0]} {getfield /back label[1]}
echo restored best {getfield /back best[0]} {getfield /back best[1]} centre {getfield /back center[1]}
openfile own.txt w
writefile own.txt "Best match so far: 0.25"
writefile own.txt "Parameter table data:"
writefile own.txt "-------------------------------------------------------------"
writefile own.txt "Iteration number: 12"
writefile own.txt "Number of parameters: 2"
writefile own.txt "Param Type Range Best Label"
writefile own.txt "0 1 4 2.5 two words"
writefile own.txt "1 0 10 -1 y"
writefile own.txt "Best match so far: 0.25"
closefile own.txt
openfile other.txt w
writefile other.txt "Best match so far: 0.5"
writefile other.txt "Parameter table data:"
writefile other.txt "-------------------------------------------------------------"
writefile other.txt "Iteration number: 3"
writefile other.txt "Number of parameters: 2"
writefile other.txt "Param Varied? Type Range Best Label"
writefile other.txt "0 NO mult 4 2.5 gain factor"
writefile other.txt "1 YES add 10 -1 offset"
writefile other.txt "Best match so far: 0.5"
closefile other.txt
str report
foreach report (own.txt other.txt)
  call /back RESTOREBEST {report}
  echo {report} {getfield /back iteration_number} {getfield /back best_match} type {getfield /back type[0]} {getfield /back type[1]} search {getfield /back search[0]} {getfield /back search[1]} range {getfield /back range[0]} best {getfield /back best[0]} {getfield /back current[1]} label {getfield /back label[0]}
end

create paramtableCG /flat
call /flat TABCREATE 1
initparamCG /flat 0 0 1 0 p
call /flat INITSEARCH
for (i = 0; i < 5; i = i + 1)
  call /flat EVALUATE 7
  call /flat UPDATE_PARAMS
  echo flat {getfield /flat done} new_best {getfield /flat new_best_match}
end
call /flat UPDATE_PARAMS2
echo iterations {getfield /flat iteration_number}

create paramtableCG /m
call /m TABCREATE 3
initparamCG /m 0 1 4 2 "two words"
initparamCG /m 1 0 1e-9 5 fixed
initparamCG /m 2 1 1 5 unit
echo mult {getfield /m min[0]} {getfield /m max[0]} search {getfield /m search[0]} {getfield /m search[1]} {getfield /m search[2]} label {getfield /m label[0]}
setfield /m deriv_h_decrease[0] 1
call /m INITSEARCH
call /m EVALUATE 1
call /m UPDATE_PARAMS
echo refused state {getfield /m state} iterations {getfield /m iteration_number}

create paramtableCG /z
call /z TABCREATE 0
call /z INITSEARCH
call /z EVALUATE 1
call /z UPDATE_PARAMS
call /z TABCREATE
call /z EVALUATE
initparamCG /z 0 0 1 0 p
initparamCG /cg 0 2 1 0 p
initparamCG /cg 0 0 -1 0 p
initparamCG /cg 0 1 0.5 1 p
clearerrors
call /m RANDOMIZE
float c0 = {getfield /m current[0]}
echo randomized inside {c0 >= 0.5 && c0 <= 8} fixed {getfield /m current[1]} {getfield /m current[2]}
setfield /m min[1] 10 max[1] 1
call /m CHECK
call /m SAVE
call /m RESTORE nosuchfile.state
