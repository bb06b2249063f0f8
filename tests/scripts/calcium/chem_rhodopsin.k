// korvale
// Rhodopsin counting, worked by hand. 100 villi in slices of 50; this
// element is slice 2, so an ISOM value e is its event when int(100 e) is
// 50..99, on villus int(100 e) - 50.
//   step  ISOM   INACT  event
//   1     0.7    0      villus 20: 1 active rhodopsin, 1 active villus
//   2     0.7    0      same value again: not counted
//   3     0.3    0      slice 1: ignored
//   4     0.72   0      villus 22: 2 villi, list 20 22
//   5     0.705  0      villus 20 again: 3 rhodopsins, still 2 villi
//   6     0.705  0.9    inactivation at int(2 * 0.9) = 1: villus 22 empties
//                       and leaves the list, which is 20 alone
// With dt 0.1 every age is below 1, so effective is the sum of factor[n] over
// the active villi: factor[1] 1, factor[2] 0.5: steps 1 and 4 give 1 and 2,
// step 5 gives 0.5 + 1 = 1.5, step 6 0.5. quantity = total_isom/6.023e23 and
// conc = quantity/slice_vol with slice_vol = 2 villi of 1e-18 each.
// Twelve rhodopsins on one villus take factor[9] (0.25); the villus was
// first activated at 0.1 and is read at 1.2, an age of 1.1 > 1, so its
// effectiveness is 0.25/1.1^depletion = 0.2272727.
// A slice of more than 420 villi is refused and the old value kept; an
// inactivation with no active villus is ignored.
setclock 0 0.1
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function hold(path, c)
  create rxnpool {path}
  setfield {path} vol 1 Dunits 1 units 1 len 1 radius 1 type 2 Conc {c}
end
hold /isom 0
hold /inact 0
create rhodopsin /r
setfield /r total_villi 100 slice_villi 50 slice 2 units 1 villus_vol 1e-18 depletion 1
setfield /r factor[1] 1 factor[2] 0.5 factor[3] 0.4 factor[9] 0.25
addmsg /isom /r ISOM Conc
addmsg /inact /r INACT Conc
reset
function ev(i, g)
  setfield /isom Conc {i}
  setfield /inact Conc {g}
  step 1
  echo {getfield /r total_isom} {getfield /r active_villi} {getfield /r villi_list[0]} {getfield /r villi_list[1]} {getfield /r effective}
end
ev 0.7 0
ev 0.7 0
ev 0.3 0
ev 0.72 0
ev 0.705 0
ev 0.705 0.9
echo villi {getfield /r villi_isom[20]} {getfield /r villi_isom[22]} inact {getfield /r total_inact}
echo quantity {getfield /r quantity} conc {getfield /r conc}
reset
int k
for (k = 1; k <= 12; k = k + 1)
  setfield /isom Conc {0.7 + k * 0.0001}
  step 1
end
echo twelve {getfield /r villi_isom[20]} {getfield /r effective}
reset
setfield /inact Conc 0.5
step 1
echo empty {getfield /r total_isom} {getfield /r active_villi} {getfield /r total_inact}
setfield /r slice_villi 500
echo slice_villi {getfield /r slice_villi}
