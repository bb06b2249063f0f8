// korvale
// One case each for channelA, channelB, tesrinconduct and leakage, worked by
// hand (V -60 mV from a VOLTAGE message where there is one).
// channelA: ACTIVATION messages 1 nS and 2 nS, cleared by INIT each step:
//   Gk = 3e-9, Ik = (0.05 + 0.06) 3e-9 = 3.3e-10.
// channelB, dt 1 ms, tau_ak 10 ms, tau_gk 20 ms, gain_ak 2, gain_gk 3, an
// activation of 1 in the first step only:
//   step 1: Ak = 1, Yk = 1e-3 (2) = 2e-3, Gk = 6e-3
//   step 2: Ak = 1 - 1e-3/1e-2 = 0.9, Yk = 2e-3 + 1e-3 (-0.1 + 1.8) = 3.7e-3, Gk = 0.0111
//   no VOLTAGE message: Ik keeps the 7 it was given.
// tesrinconduct, Z 1, H 0, K_r 1, tau_d 10 ms, tau_g 20 ms, tau_h 50 ms,
// gmax 2 nS, dt 1 ms: c = 3, R = (3 - sqrt 5)/2 = 0.381966; with R held
// over the step both equations relax exactly (exponential Euler):
//   Z = Zi + (1 - Zi) e^-0.1, Zi = R - R tau_d/tau_g = 0.190983 -> 0.92301185
//   H = Hi (1 - e^-0.02),     Hi = R tau_h/tau_g = 0.954915  -> 0.018908584
//   Gk = 2e-9 H = 3.7817169e-11.
// Without transmitter (Z 0) there is no complex and H only decays: H 0.5,
// tau_h 10 ms, 10 steps: 0.5 e^-1 = 0.18393972.
// leakage: conductance = activation 1e-8, Ek -70 mV: Ik = -0.01 1e-8 = -1e-10;
// its Gk field is ignored.
setclock 0 1e-3
create neutral /src
addfield /src v
addfield /src g1
addfield /src g2
setfield /src v -0.06 g1 1e-9 g2 2e-9
create channelA /a
setfield /a Ek 0.05
addmsg /src /a VOLTAGE v
addmsg /src /a ACTIVATION g1
addmsg /src /a ACTIVATION g2
create channelB /b
setfield /b tau_ak 1e-2 tau_gk 2e-2 gain_ak 2 gain_gk 3
create tesrinconduct /t
setfield /t K_r 1 tau_d 1e-2 tau_g 2e-2 tau_h 5e-2 gmax 2e-9
addmsg /src /t VOLTAGE v
create leakage /l
setfield /l activation 1e-8 Ek -0.07
addmsg /src /l VOLTAGE v
addtask Simulate /a -action INIT
addtask Simulate /a,/b,/t,/l -action PROCESS
reset
setfield /b activation 1 Ik 7
setfield /t Z 1
setfield /l Gk 5
step
echo {getfield /a Gk} {getfield /a Ik}
echo {getfield /b Ak} {getfield /b Yk} {getfield /b Gk}
echo {getfield /t Z} {getfield /t H} {getfield /t Gk}
echo {getfield /l Ik}
setfield /b activation 0
step
echo {getfield /a Gk} {getfield /a Ik}
echo {getfield /b Ak} {getfield /b Yk} {getfield /b Gk} {getfield /b Ik}
reset
setfield /t Z 0 H 0.5 tau_h 1e-2
step 10
echo {getfield /t H}
