// korvale
// Random activation: a synchan (tau1 1 ms, tau2 3 ms, gmax 1 nS) with
// frequency 1000/s and no spikes receives, in each step of dt = 0.1 ms, an
// activation of 1/dt with probability p = f dt = 0.1. Campbell's theorem
// for this per-step process gives, with h_k the channel's response k steps
// after a unit activation (X_k = xconst1 xconst2^k, Y_k = yconst2 Y_(k-1) +
// yconst1 X_k, Gk = norm Y):
//   mean Gk = (p/dt) sum h_k = f tau1 tau2 norm = 5.19615e-9 S
//   var Gk = p (1 - p)/dt^2 sum h_k^2 = 3.03918e-18 S^2
// (sums evaluated independently in python3; the continuous-time theorem
// gives the same mean and 3.375e-18, the difference being the factor 1 - p
// and the step). Estimated from 10^6 steps after a 100-step settling, compared
// within 3%.
setclock 0 1e-4
create synchan /s
setfield /s tau1 1e-3 tau2 3e-3 gmax 1e-9 frequency 1000
addtask Simulate /s -action INIT
addtask Simulate /s -action PROCESS
// Long stochastic runs use the lagged-Fibonacci generator: ran1 repeats its
// leading 18 bits every 259,200 draws, fewer than this run takes.
setrand -sprng
randseed 1234
reset
step 100
int k
float g
float s1 = 0
float s2 = 0
int n = 1000000
for (k = 0; k < n; k = k + 1)
  step
  g = {getfield /s Gk}
  s1 = s1 + g
  s2 = s2 + g * g
end
float mean = s1 / n
echo mean {mean}
echo var {s2 / n - mean * mean}
