// korvale
// Amounts that are not finite numbers under the stochastic solver.
// 1. Setting one into a pool's or an enzyme's amount is refused with an
//    error, and the field keeps its value.
// 2. One reached otherwise (a concentration of 1e300 kept over a volume of
//    1e10 overflows the count) is reported at reset; its transitions have
//    propensity 0, so every method ends each step: A -> B makes no B, while
//    the finite C -> D beside it runs (kf 1 for 10 time units from 50
//    molecules: its 50 stay 50 in all, and more than 40 have moved but for a
//    chance below 1e-9).
setclock 0 0.1
create neutral /kin
create gsolve /kin/g
function pair(a, b, r)
  create kpool /kin/{a}
  create kpool /kin/{b}
  create kreac /kin/{r}
  setfield /kin/{r} kf 1
  addmsg /kin/{a} /kin/{r} SUBSTRATE n
  addmsg /kin/{b} /kin/{r} PRODUCT n
  addmsg /kin/{r} /kin/{a} REAC A B
  addmsg /kin/{r} /kin/{b} REAC B A
end
pair A B r
pair C D s
setfield /kin/A nInit 50
setfield /kin/C nInit 50
create kenz /kin/A/z
str f
foreach f (nInit Co vol)
  setfield /kin/A {f} nan
  setfield /kin/A {f} -inf
end
echo pool keeps {getfield /kin/A nInit} {getfield /kin/A vol}
setfield /kin/A/z nComplex inf
echo enzyme keeps {getfield /kin/A/z nComplex}
setfield /kin/A keepconc 1 CoInit 1e300 vol 1e10
ce /kin
int m
for (m = 1; m <= 3; m = m + 1)
  setfield g method {m}
  reset
  step 100
  echo method {m} B {getfield B n} C + D {{getfield C n} + {getfield D n}} moved {{getfield D n} > 40}
end
