// korvale
// Stochastic pore populations with constant gate rates (b = c = 0 and
// f = 1e30, so that RATE = a/e^0 = a).
// RESET sets the binomial distribution, truncated, the shortfall going to
// the first state. Kpores, Nt 10, alpha = beta (p = 1/2): 10 (1,4,6,4,1)/16
// = 0.625 2.5 3.75 2.5 0.625 -> 0 2 3 2 0, shortfall 3 -> 3 2 3 2 0.
// Napores, Nt 100, alpha_m 600, beta_m 200 (pm 3/4), alpha_h 300, beta_h 100
// (h open share 3/4): m binomial (1,9,27,27)/64; h open 75 (...)/64 =
// 1.17 10.5 31.6 31.6 -> 1 10 31 31, h closed 25 (...)/64 -> 0 3 10 10; sum 96,
// m0h1 gets the shortfall 4 -> 5; No = m3h1 = 31.
// Long runs at Nt 500, alpha 600, beta 200 (K) and the rates above (Na),
// dt 10 us, No sampled every 1 ms over 1 s: the mean open count must lie
// within 2% of Nt times the open probability, p^4 = pm^3 s = 0.31640625
// (Nt p = 158.2). (The stationary state of the one-step chain is shifted
// from it by the factor R dt/(1 - e^-R dt) of each state, 0.2% here; the
// statistical error of the mean is about 0.4%.)
// The lagged-Fibonacci generator is used: over a run of 1e8 draws the
// short period of the default generator makes the mean wander by about 1%.
// The same seed reproduces the same run; Nt 0 gives Gk 0; with beta 0 every
// pore ends open, Gk = Nt Gmax = 20 x 1e-12.
setrand -sprng
setclock 0 1e-5
create Kpores /k
setfield /k Nt 10 Gmax 1e-12 Ek -0.077 alpha_A 100 alpha_F 1e30 beta_A 100 beta_F 1e30
create Napores /na
setfield /na Nt 100 Gmax 1e-12 Ek 0.05 \
    malpha_A 600 malpha_F 1e30 mbeta_A 200 mbeta_F 1e30 \
    halpha_A 300 halpha_F 1e30 hbeta_A 100 hbeta_F 1e30
addtask Simulate /k,/na -action PROCESS
reset
echo {getfield /k n0} {getfield /k n1} {getfield /k n2} {getfield /k n3} {getfield /k n4}
echo {getfield /na m0h1} {getfield /na m1h1} {getfield /na m2h1} {getfield /na m3h1} \
     {getfield /na m0h0} {getfield /na m1h0} {getfield /na m2h0} {getfield /na m3h0} {getfield /na No}

function counts
  return {getfield /k n0} @ " " @ {getfield /k n1} @ " " @ {getfield /k n2} @ " " @ {getfield /k n3} @ " " @ {getfield /k n4} @ " " @ {getfield /na m3h1} @ " " @ {getfield /na m0h0}
end

randseed 7
reset
step 500
str first = {counts}
randseed 7
reset
step 500
echo same seed, same run: {{strcmp {first} {counts}} == 0}
echo counts kept: {{getfield /k n0} + {getfield /k n1} + {getfield /k n2} + {getfield /k n3} + {getfield /k n4}}

setfield /k Nt 500 alpha_A 600 beta_A 200
setfield /na Nt 500
randseed 7
reset
float sk = 0
float sna = 0
int i
for (i = 1; i <= 1000; i = i + 1)
  step 100
  sk = sk + {getfield /k No}
  sna = sna + {getfield /na No}
end
echo K mean open within 2%: {{abs {sk / 1000 / 158.203125 - 1}} < 0.02}
echo Na mean open within 2%: {{abs {sna / 1000 / 158.203125 - 1}} < 0.02}
echo Gk = No Gmax: {{abs {{getfield /k Gk} / ({getfield /k No} * 1e-12) - 1}} < 1e-6}

setfield /k Nt 0
reset
step 10
echo {getfield /k Gk}
setfield /k Nt 20 beta_A 0
reset
step 5000
echo {getfield /k n4} {getfield /k Gk}
