// korvale
// A Hodgkin-Huxley soma with the squid-axon parameters at 6.3 degrees C in
// SI units, membrane area 1e-8 m^2 (1e-4 cm^2): Cm 1 uF/cm^2 -> 1e-10 F,
// gNa 120 mS/cm^2 -> 1.2e-5 S, gK 36 -> 3.6e-6 S, gL 0.3 -> Rm 3.333333e7
// ohm, ENa +50 mV, EK -77 mV, EL -54.387 mV. The rate forms:
//   alpha_m = 1e5 (V+0.04)/(1-exp(-(V+0.04)/0.01))  FORM 3, A -1e5, B -0.01, V0 -0.04
//   beta_m  = 4e3 exp(-(V+0.065)/0.018)             FORM 1
//   alpha_h = 70 exp(-(V+0.065)/0.02)               FORM 1
//   beta_h  = 1e3/(1+exp(-(V+0.035)/0.01))          FORM 2
//   alpha_n = 1e4 (V+0.055)/(1-exp(-(V+0.055)/0.01)) FORM 3, A -1e4
//   beta_n  = 125 exp(-(V+0.065)/0.08)              FORM 1
// Expected values from an independent fourth-order Runge-Kutta integration
// of the same equations (python3, dt 1 us): the resting potential is
// -64.9964 mV, so 50 ms at rest stays within 0.1 mV of -65 mV; under
// 10 uA/cm^2 (1e-9 A) the soma fires repetitively with a steady interspike
// interval of 14.636 ms (the last line, compared within 1%) and a first
// spike peaking at +40.3 mV. m_inf(-65 mV) = 0.0529325 (CALC_MINF).
setclock 0 1e-5
create compartment /soma
setfield /soma Rm 3.333333333e7 Cm 1e-10 Em -0.054387 initVm -0.065
create hh_channel /soma/Na
setfield /soma/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1 \
    X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 \
    X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 \
    Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 \
    Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035
create hh_channel /soma/K
setfield /soma/K Ek -0.077 Gbar 3.6e-6 Xpower 4 Ypower 0 \
    X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 \
    X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
addmsg /soma /soma/Na VOLTAGE Vm
addmsg /soma/Na /soma CHANNEL Gk Ek
addmsg /soma /soma/K VOLTAGE Vm
addmsg /soma/K /soma CHANNEL Gk Ek
addtask Simulate /soma -action PROCESS
addtask Simulate /soma/# -action PROCESS
check
reset
echo {call /soma/Na CALC_MINF X -0.065}

// At rest.
step 0.05 -time
echo rest within 0.1 mV: {{abs {{getfield /soma Vm} + 0.065}} < 1e-4}

// Repetitive firing: spike times where Vm rises through 0, interpolated
// within the step.
setfield /soma inject 1e-9
reset
float dt = 1e-5
float prev = {getfield /soma Vm}
float v
float peak = -1
float t1 = 0
float t2 = 0
int nspikes = 0
int k
for (k = 1; k <= 15000; k = k + 1)
  step
  v = {getfield /soma Vm}
  if (prev < 0 && v >= 0)
    nspikes = nspikes + 1
    t1 = t2
    t2 = {(k - 1 + (0 - prev) / (v - prev)) * dt}
  end
  if (nspikes == 1 && v > peak)
    peak = v
  end
  prev = v
end
echo spikes: {nspikes}
echo first peak near +40 mV: {{peak > 0.038} && {peak < 0.043}}
echo {(t2 - t1) * 1000}
