// korvale
// The stochastic solver applies an event only in the step its time falls
// in, under every method.
// 1. One molecule A -> B with kf 0.001 (mean wait 1000): it moves within the
//    first step of 0.1 with probability 1 - e^-0.0001 = 1e-4, so in 300
//    runs per method at most 2 moves are seen (expected 0.03).
// 2. One molecule with kf 1, steps of 0.1: the step k in which it moves has
//    P(k) = e^-0.1(k-1) (1 - e^-0.1), so the mean of 0.1 k is
//    0.1 / (1 - e^-0.1) = 1.0508 (standard deviation about 1, standard
//    error over 400 runs 0.05): checked within 0.15.
// 3. A negative rate makes no events and the step ends: with kf -1 and
//    kb 1, from 15 A and 5 B, B -> A still runs until every molecule is A.
randseed 4242
setclock 0 0.1
create neutral /m
create gsolve /m/g
create kpool /m/A
create kpool /m/B
setfield /m/A nInit 1
create kreac /m/r
addmsg /m/A /m/r SUBSTRATE n
addmsg /m/B /m/r PRODUCT n
addmsg /m/r /m/A REAC A B
addmsg /m/r /m/B REAC B A
ce /m
int method
int run
int moved
for (method = 1; method <= 3; method = method + 1)
  setfield g method {method}
  setfield r kf 0.001
  moved = 0
  for (run = 0; run < 300; run = run + 1)
    reset
    step 1
    moved = moved + {getfield B n}
  end
  echo method {method} slow moves at most 2 {moved <= 2}
end
int k
float s
for (method = 1; method <= 3; method = method + 1)
  setfield g method {method}
  setfield r kf 1
  s = 0
  for (run = 0; run < 400; run = run + 1)
    reset
    k = 0
    while ({getfield B n} == 0)
      step 1
      k = k + 1
    end
    s = s + 0.1 * k
  end
  echo method {method} mean step time within 0.15 {{abs {s / 400 - 1.0508}} < 0.15}
end
setfield A nInit 15
setfield B nInit 5
setfield r kf -1 kb 1
for (method = 1; method <= 3; method = method + 1)
  setfield g method {method}
  reset
  step 1000
  echo method {method} negative kf A {getfield A n} B {getfield B n}
end
// 4. A substrate whose source is a float field (another reaction's kf) is
//    read by old messaging only: the solver takes it as 0 and never reads
//    the float's bytes as a double, so A + F -> B does not run forward.
ce /
create reac /F
setfield /F kf 3
addmsg /F /m/r SUBSTRATE kf
setfield /m/r kf 1 kb 0
setfield /m/A nInit 20
setfield /m/B nInit 0
ce /m
setfield g method 1
reset
step 100
echo float substrate A {getfield A n} B {getfield B n}
// 5. Slow flipping across steps: one molecule, A -> B at 0.2 and B -> A at
//    0.6, steps of 1 (waits of 5 and 1.7 steps on average, so most events
//    are kept from one step to a later one). The molecule is A with
//    probability 0.6/0.8 = 0.75 at any time; samples one step apart
//    correlate by e^-0.8 = 0.449, so the mean of 20000 step-end samples has
//    a standard error of sqrt(0.75 0.25 (1 + 0.449)/(1 - 0.449) / 20000)
//    = 0.005: checked within 0.02.
delete /F
setfield /m/r kf 0.2 kb 0.6
setfield /m/A nInit 1
setfield /m/B nInit 0
setclock 0 1
ce /m
for (method = 1; method <= 3; method = method + 1)
  setfield g method {method}
  reset
  s = 0
  for (run = 0; run < 20000; run = run + 1)
    step 1
    s = s + {getfield A n}
  end
  echo method {method} slow flips A fraction within 0.02 {{abs {s / 20000 - 0.75}} < 0.02}
end
// 6. An infinite rate (1e39 does not fit a float) makes no events either:
//    a constant birth into B at that rate would otherwise fire without end
//    within the first step.
create kreac /m/birth
addmsg /m/B /m/birth PRODUCT n
addmsg /m/birth /m/B REAC B A
setfield /m/birth kf 1e39
setfield /m/r kf 0 kb 0
setfield g method 1
reset
step 10
echo infinite rate kf {getfield /m/birth kf} B {getfield B n}
