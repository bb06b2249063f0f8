// korvale
// The feedback factor on a table of inputs, from its definition: it acts
// below thresh for sign -1 and above it for sign 1; form 0 is c/thresh
// (sign -1) or thresh/c (sign 1), form 1 c/(c + halfmax), form 2
// halfmax/(c + halfmax); raised to pow (pow <= 0 gives 1).
//   sign form pow thresh halfmax  c    factor
//    1    0    2    1      -      2    (1/2)^2 = 0.25
//    1    0    2    1      -      0.5  1 (below thresh)
//   -1    0    2    1      -      2    1 (above thresh)
//   -1    0    2    1      -      0.5  0.25
//    1    0    0    1      -      2    1 (pow 0)
//    1    1    3    1      1      3    (3/4)^3 = 0.421875
//   -1    2    1    1      0.25   0.75 0.25/1 = 0.25
// The feedback object reads the pool in the step's first task, before the
// pool's own task, so a Conc set between steps is what it sees.
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
create rxnpool /c
setfield /c vol 1 Dunits 1 units 1 len 1 radius 1 type 2
create feedback /f
addmsg /c /f CONC Conc
reset
function fb(sign, form, pow, thresh, halfmax, c)
  setfield /f sign {sign} form {form} pow {pow} thresh {thresh} halfmax {halfmax}
  setfield /c Conc {c}
  step 1
  echo {getfield /f feedback}
end
fb 1 0 2 1 0 2
fb 1 0 2 1 0 0.5
fb -1 0 2 1 0 2
fb -1 0 2 1 0 0.5
fb 1 0 0 1 0 2
fb 1 1 3 1 1 3
fb -1 2 1 1 0.25 0.75
