// korvale
// Squid-axon gates made with setupalpha in the rest-at--70-mV convention
// (SI units): the steady states at -70 mV from the rate formulas are
// m 0.052932, h 0.596121, n 0.317677 (alpha_m = 2500/(e^2.5 - 1),
// beta_m = 4000; alpha_h = 70, beta_h = 1000/(1 + e^3); alpha_n =
// 100/(e - 1), beta_n = 125). A potassium clamp from -70 to -20 mV:
// Gk/Gbar = [n_inf + (n0 - n_inf) exp(-t/tau)]^4 with n0 = 0.3176769,
// n_inf = 0.8589548, tau = 2.1080563 ms from the same formulas (python),
// giving 0.0101846 at rest and 0.0743217, 0.1778007, 0.4271806 at 1, 2
// and 5 ms; exponential Euler is exact for a clamped gate.
create tabchannel /Na
setupalpha /Na X -4500 -1e5 -1 0.045 -0.01  4000 0 0 0.07 0.018
setupalpha /Na Y 70 0 0 0.07 0.02  1000 0 1 0.04 -0.01
echo {getfield /Na X_A->xdivs} {getfield /Na X_A->xmin} {getfield /Na X_A->xmax} {getfield /Na X_A->dx} {getfield /Na X_alloced}
echo m {call /Na CALC_MINF X -0.07}
echo h {call /Na CALC_MINF Y -0.07}
echo alpha_h {call /Na CALC_ALPHA Y -0.07} beta_h {call /Na CALC_BETA Y -0.07}
create tabchannel /K
setupalpha /K X -600 -1e4 -1 0.06 -0.01  125 0 0 0.07 0.08
echo n {call /K CALC_MINF X -0.07}
setupalpha /K XA -600 -1e4 -1 0.06 -0.01  125 0 0 0.07 0.08
setupalpha /nowhere X 1 2 3 4 5 6 7 8 9 10
call /K CALC_MINF X
// clamp: the voltage comes from a compartment that is not stepped
setclock 0 1e-5
create compartment /v
setfield /v initVm -0.07 Vm -0.07
setfield /K Gbar 1 Xpower 4 Ek -0.077
addmsg /v /K VOLTAGE Vm
addtask Simulate /K -action PROCESS
reset
echo rest {getfield /K Gk}
setfield /v Vm -0.02
step 100
echo 1ms {getfield /K Gk}
step 100
echo 2ms {getfield /K Gk}
step 300
echo 5ms {getfield /K Gk} Ik {{getfield /K Ik} / {getfield /K Gk}}
