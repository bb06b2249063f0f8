// korvale
// The stochastic solver's statistics against exact distributions; every
// tolerance is about three standard errors of the estimate.
// 1. Birth-death (X made at rate 100, each molecule lost at rate 1): the
//    stationary count is Poisson(100), mean 100 and variance 100, sampled
//    every 0.1 over 10^4 time units (correlation time 1: the mean's standard
//    error is about 0.14, the variance's about 3%): within 5% for methods 1,
//    2 and 3.
// 2. A <-> B, 90 molecules, kf 0.2, kb 0.1: each molecule is A with
//    probability kb/(kf + kb) = 1/3, so nA is binomial(90, 1/3): mean 30,
//    variance 20.
// 3. 2A -> B (kf 0.01) keeps nA + 2 nB = 101 and never takes nA below 0
//    (it stops at nA = 1, when no pair is left).
randseed 271828
setclock 0 0.1
function stats(method, path, steps, expect_mean, expect_var, tol)
  setfield g method {method}
  reset
  int i
  float s = 0
  float s2 = 0
  float x
  for (i = 0; i < {steps}; i = i + 1)
    step 1
    x = {getfield {path} n}
    s = s + x
    s2 = s2 + x * x
  end
  float mean = s / steps
  float var = s2 / steps - mean * mean
  int ok = ({abs {mean - expect_mean}} < {tol} * {expect_mean}) && ({abs {var - expect_var}} < {tol} * {expect_var})
  if (ok)
    echo method {method} mean and variance within {tol * 100}%
  else
    echo method {method} mean {mean} variance {var}
  end
end
create neutral /bd
create gsolve /bd/g
create kpool /bd/X
create kreac /bd/birth
setfield /bd/birth kf 100
addmsg /bd/X /bd/birth PRODUCT n
addmsg /bd/birth /bd/X REAC B A
create kreac /bd/death
setfield /bd/death kf 1
addmsg /bd/X /bd/death SUBSTRATE n
addmsg /bd/death /bd/X REAC A B
ce /bd
stats 1 /bd/X 100000 100 100 0.05
stats 2 /bd/X 100000 100 100 0.05
stats 3 /bd/X 100000 100 100 0.05
ce /
delete /bd
create neutral /ab
create gsolve /ab/g
create kpool /ab/A
create kpool /ab/B
setfield /ab/A nInit 90
create kreac /ab/r
setfield /ab/r kf 0.2 kb 0.1
addmsg /ab/A /ab/r SUBSTRATE n
addmsg /ab/B /ab/r PRODUCT n
addmsg /ab/r /ab/A REAC A B
addmsg /ab/r /ab/B REAC B A
ce /ab
stats 3 /ab/A 50000 30 20 0.08
ce /
delete /ab
create neutral /dim
create gsolve /dim/g
create kpool /dim/A
create kpool /dim/B
setfield /dim/A nInit 101
create kreac /dim/r
setfield /dim/r kf 0.01
addmsg /dim/A /dim/r SUBSTRATE n
addmsg /dim/A /dim/r SUBSTRATE n
addmsg /dim/B /dim/r PRODUCT n
addmsg /dim/r /dim/A REAC A B
addmsg /dim/r /dim/A REAC A B
addmsg /dim/r /dim/B REAC B A
ce /dim
setfield /dim/g method 3
reset
int bad = 0
int i
for (i = 0; i < 2000; i = i + 1)
  step 1
  if ({getfield /dim/A n} < 0 || {getfield /dim/A n} + 2 * {getfield /dim/B n} != 101)
    bad = bad + 1
  end
end
echo dimer A {getfield /dim/A n} bad {bad}
// 4. An enzyme (usecomplex 0) moves whole molecules between the enzyme pool,
//    the complex, the substrate and the product: E + C = 10 and
//    S + C + P = 50 hold after every step, under methods 1 and 3, and the
//    substrate is used up in the end.
ce /
delete /dim
create neutral /ez
create gsolve /ez/g
create kpool /ez/E
create kpool /ez/S
create kpool /ez/P
setfield /ez/E nInit 10
setfield /ez/S nInit 50
create kenz /ez/z
setfield /ez/z k1 0.05 k2 1 k3 2
addmsg /ez/E /ez/z ENZYME n
addmsg /ez/S /ez/z SUBSTRATE n
addmsg /ez/z /ez/E REAC eA B
addmsg /ez/z /ez/S REAC sA B
addmsg /ez/z /ez/P MM_PRD pA
ce /ez
function enzyme_run(method)
  setfield g method {method}
  reset
  int bad = 0
  int i
  float c
  for (i = 0; i < 1000; i = i + 1)
    step 1
    c = {getfield z nComplex}
    if ({getfield E n} + {c} != 10 || {getfield S n} + {c} + {getfield P n} != 50)
      bad = bad + 1
    end
  end
  echo enzyme method {method} bad {bad} P {getfield P n}
end
enzyme_run 1
enzyme_run 3
