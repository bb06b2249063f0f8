// korvale
// The first neuron model: a squid-axon Hodgkin-Huxley soma (6.3 degrees C
// rates, SI units) of membrane area 1e-8 m^2, held at rest for 5 ms, driven
// by a 40 ms current step of 1 nA (10 uA/cm^2), then left to recover.
// It prints the membrane potential every 5 ms and the time of every spike
// (upward crossing of 0 mV), then a summary: the resting potential, the
// number of spikes and their mean interval. The spikes come about 14.8 ms
// apart (the first interval, just after the current comes on, is a little
// longer than the squid axon's period of about 14.6 ms at this current).
//
// Run it with:  make run   (or: build/korvale -altsimrc startup/.simrc
// -batch -notty demo/demo.k). Change the current (inject), the step (dt) or
// a conductance (Gbar) below and run it again.

float dt = 2e-5                     // s
float area = 1e-8                   // m^2
silent 1

// Its own schedule, whatever the start-up script set up: the compartment
// first, then the channels that read its new potential.
deletetasks
setclock 0 {dt}
addtask Simulate /soma -action PROCESS
addtask Simulate /soma/##[CLASS=channel] -action PROCESS

create compartment /soma
setfield /soma Cm {0.01 * area} Rm {1 / (3 * area)} Em -0.054387 initVm -0.065

// Na: m^3 h, gNa 1200 S/m^2, ENa +50 mV.
create hh_channel /soma/Na
setfield /soma/Na Ek 0.05 Gbar {1200 * area} Xpower 3 Ypower 1 \
    X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 \
    X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 \
    Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 \
    Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035
// K: n^4, gK 360 S/m^2, EK -77 mV.
create hh_channel /soma/K
setfield /soma/K Ek -0.077 Gbar {360 * area} Xpower 4 Ypower 0 \
    X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 \
    X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
addmsg /soma /soma/Na VOLTAGE Vm
addmsg /soma/Na /soma CHANNEL Gk Ek
addmsg /soma /soma/K VOLTAGE Vm
addmsg /soma/K /soma CHANNEL Gk Ek

check
reset
echo "m_inf of Na at rest: "{call /soma/Na CALC_MINF X -0.065}

float t
float v
float prev = {getfield /soma Vm}
float rest = prev
int k
int nspikes = 0
float first_spike
float last_spike
float tspike
int nsteps = {round {0.06 / dt}}
echo "  time (ms)   Vm (mV)"
for (k = 1; k <= nsteps; k = k + 1)
  t = {k * dt}
  if ({abs {t - 0.005}} < dt / 2)
    setfield /soma inject {0.1 * area}      // 10 uA/cm^2 = 0.1 A/m^2
    echo "current on at 5 ms"
  end
  if ({abs {t - 0.045}} < dt / 2)
    setfield /soma inject 0
    echo "current off at 45 ms"
  end
  step
  v = {getfield /soma Vm}
  if (prev < 0 && v >= 0)
    // The crossing, interpolated between the two steps.
    tspike = {(k - 1 + (0 - prev) / (v - prev)) * dt * 1000}
    echo "spike at "{tspike}" ms"
    if (nspikes == 0)
      first_spike = tspike
    end
    last_spike = tspike
    nspikes = nspikes + 1
  end
  if (k % {round {0.005 / dt}} == 0)
    echo {t * 1000} "  " {v * 1000}
  end
  prev = v
end

echo "resting potential (mV): "{rest * 1000}
echo "spikes: "{nspikes}
if (nspikes > 1)
  echo "mean spike interval (ms): "{(last_spike - first_spike) / (nspikes - 1)}
end
