// korvale
// The stochastic solver's life cycle.
// 1. Pure decay A -> 0 at rate 1 from 1000 molecules, 200 runs: n(1) is
//    binomial(1000, e^-1): mean 367.879 (standard error 1.08) and variance
//    232.544 (standard error about 23): checked within 1% and 30%.
// 2. The same seed gives the same trajectory; method 0 moves nothing, and
//    the solver says so once, at the reset.
// 3. After reset the taken pool is stepped by the solver only (its count
//    stays whole); once the solver is deleted the pool steps itself again
//    (a deterministic step of 0.1 from 1000 with loss 1000: 1000 e^-0.1
//    = 904.8374, no longer whole).
// 4. A copy of a set-up solver shares nothing with it: deleting the copy
//    leaves the original's elements taken.
setclock 0 0.1
create gsolve /g
create kpool /A
setfield /A nInit 1000
create kreac /r
setfield /r kf 1
addmsg /A /r SUBSTRATE n
addmsg /r /A REAC A B
setfield /g method 1
int i
float s = 0
float s2 = 0
float x
for (i = 0; i < 200; i = i + 1)
  reset
  step 10
  x = {getfield /A n}
  s = s + x
  s2 = s2 + x * x
end
float mean = s / 200
float var = s2 / 200 - mean * mean
echo decay mean within 1% {{abs {mean - 367.879}} < 3.68} variance within 30% {{abs {var - 232.544}} < 70}
str first
str second
randseed 99
reset
step 5
first = {getfield /A n}
randseed 99
reset
step 5
second = {getfield /A n}
echo same seed {{first} == {second}}
setfield /g method 0
reset
step 5
echo method0 {getfield /A n}
reset
step 5
echo method0 again {getfield /A n}
setfield /g method 3
reset
step 3
x = {getfield /A n}
echo whole {{x} == {round {x}}}
copy /g /g2
delete /g2
step 1
x = {getfield /A n}
echo still solved {{x} == {round {x}}}
delete /g
reset
step 1
echo own step {getfield /A n}
