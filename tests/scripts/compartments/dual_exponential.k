// korvale
// Dual-exponential channels. An input of unit area (activation 1/dt during
// one step) gives the response tau1 tau2/(tau1 - tau2) (e^-t/tau1 - e^-t/tau2),
// which peaks at tp = tau1 tau2 ln(tau1/tau2)/(tau1 - tau2); norm scales that
// peak to gmax. tau1 3 ms, tau2 1 ms: tp = 3 ln 3 / 2 ms = 1.647918 ms; equal
// taus 2 ms: the alpha function peaks at tau = 2 ms. Time is counted from the
// step that carried the input; the peak must lie within one step (10 us) of
// tp and within 0.1% of gmax (2 nS). Ik = (Ek - 0) Gk with Ek 50 mV.
// channelC with a RAND_ACTIVATION of probability*dt >= 1 fires every step:
// amplitude a each step holds X = a tau1 and Y = a tau1 tau2 (the exact step
// of dX/dt = input - X/tau1 keeps X = input/(1/tau1)), so
// Gk = gmax a tau1 tau2 / peak, peak = tau1 tau2/(tau1-tau2)(e^-tp/tau1 - e^-tp/tau2);
// a = 2, gmax 1, taus 3 and 1 ms: 0.010392305 (python, math.exp).
// channelC3 with frequency*dt >= 1 adds one event per step: with taus 2 ms,
// Gk = tau^2 / (tau/e) = e tau = 0.0054365637.
float dt = 1e-5
setclock 0 {dt}
create channelC2 /c
setfield /c gmax 2e-9 Ek 0.05
addtask Simulate /c -action PROCESS

function peak_case(tau1, tau2, tp)
  float tau1, tau2, tp
  setfield /c tau1 {tau1} tau2 {tau2}
  reset
  setfield /c activation {1/dt}
  step
  setfield /c activation 0
  float peak = 0
  float tpeak = 0
  int k
  for (k = 1; k <= 600; k = k + 1)
    step
    if ({getfield /c Gk} > peak)
      peak = {getfield /c Gk}
      tpeak = {k * dt}
    end
  end
  echo peak within a step of tp: {{abs {tpeak - tp}} <= {dt * 1.0001}}
  echo peak near gmax: {{abs {peak / 2e-9 - 1}} < 1e-3}
  echo Ik/Gk: {{getfield /c Ik} / {getfield /c Gk}}
end
peak_case 3e-3 1e-3 1.6479184e-3
peak_case 2e-3 2e-3 2e-3

// Changing tau1 without RESET or RECALC keeps the old step constants.
float x1 = {getfield /c xconst1}
setfield /c tau1 5e-3
echo constants kept: {{getfield /c xconst1} == x1}
call /c RECALC
echo constants follow RECALC: {{getfield /c xconst1} != x1}

setclock 0 1e-4
create neutral /src
addfield /src p
addfield /src a
setfield /src p 1e6 a 2
create channelC /cc
setfield /cc tau1 3e-3 tau2 1e-3 gmax 1
addmsg /src /cc RAND_ACTIVATION p a
create channelC3 /c3
setfield /c3 tau1 2e-3 tau2 2e-3 gmax 1 frequency 1e6
addtask Simulate /cc,/c3 -action INIT
addtask Simulate /cc,/c3 -action PROCESS
reset
step 1000
echo {getfield /cc Gk}
echo {getfield /c3 Gk}
