// korvale
// The model of held_spikes.k, run by it on one thread and on four
// (KORVALE_THREADS): 1500 HH point cells, each spike generator reaching 8%
// of the cells' synchans (some 120 events a spike, several spikes a step,
// so that the events of a step are queued on the step threads), a
// spikehistory logging every spike, and a probe: one generator that fires
// at the first step and one synchan it reaches with a delay of 20 steps.
// Writes spikes.txt and the Gk of four network channels at every step in
// gk.txt; prints the step that delivered the probe's spike and whether its
// Gk follows the stepped dual exponential.
int NE = 1200
int NI = 300
float dt = 1e-4
setclock 0 {dt}
create neutral /lib
create compartment /lib/cell
setfield /lib/cell Rm 3.333333333e7 Cm 1e-10 Em -0.054387 initVm -0.065
create hh_channel /lib/cell/Na
setfield /lib/cell/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1 \
  X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 \
  X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 \
  Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 \
  Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035
create hh_channel /lib/cell/K
setfield /lib/cell/K Ek -0.077 Gbar 3.6e-6 Xpower 4 Ypower 0 \
  X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 \
  X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
create synchan /lib/cell/exc
setfield /lib/cell/exc Ek 0 tau1 1e-3 tau2 5e-3 gmax 0.2e-9
create synchan /lib/cell/inh
setfield /lib/cell/inh Ek -0.08 tau1 1e-3 tau2 10e-3 gmax 0.3e-9
create spikegen /lib/cell/spk
setfield /lib/cell/spk thresh 0 abs_refract 2e-3 output_amp 1
str ch
foreach ch (Na K exc inh)
  addmsg /lib/cell /lib/cell/{ch} VOLTAGE Vm
  addmsg /lib/cell/{ch} /lib/cell CHANNEL Gk Ek
end
addmsg /lib/cell /lib/cell/spk INPUT Vm
disable /lib
create neutral /net
copy /lib/cell /net/e[0] -repeat {NE}
copy /lib/cell /net/i[0] -repeat {NI}
int j
for (j = 0; j < NE; j = j + 1)
  setfield /net/e[{j}] inject {(0.7 + 0.5 * (j % 37) / 37.0) * 1e-9}
end
for (j = 0; j < NI; j = j + 1)
  setfield /net/i[{j}] inject {(0.7 + 0.5 * ((j + 11) % 37) / 37.0) * 1e-9}
end
randseed 4242
planarconnect /net/e[]/spk /net/#[]/exc -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.08
planarconnect /net/i[]/spk /net/#[]/inh -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.08
syndelay /net/#[]/exc 1e-3
syndelay /net/#[]/inh 1.5e-3

create spikehistory /log
setfield /log filename spikes.txt ident_toggle 1 leave_open 1
addmsg /net/#[]/spk /log SPIKESAVE

// The probe's generator reads a potential of 0 above its threshold of -1
// and fires once (refractory 10 s), at step 1.
create compartment /pc
setfield /pc Rm 1e8 Cm 1e-10 Em 0 initVm 0
create spikegen /pg
setfield /pg thresh -1 abs_refract 10
addmsg /pc /pg INPUT Vm
float t1 = 1e-3
float t2 = 5e-3
create synchan /ps
setfield /ps tau1 {t1} tau2 {t2} gmax 1e-9
addmsg /pg /ps SPIKE
setfield /ps synapse[0].delay {20 * dt}

create asc_file /gk
setfield /gk filename gk.txt leave_open 1
addmsg /net/e[5]/exc /gk SAVE Gk
addmsg /net/e[700]/inh /gk SAVE Gk
addmsg /net/i[3]/exc /gk SAVE Gk
addmsg /net/i[250]/inh /gk SAVE Gk

addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=segment][CLASS!=channel] -action PROCESS
addtask Simulate /##[CLASS!=channel][CLASS!=segment] -action PROCESS
reset

// The stepped response to one event of weight 1 delivered at step s0:
// activation 1/dt for that step, X = (t1/dt)(1 - a) a^m and
// Y = X0 t2 (1 - b) (a^(m+1) - b^(m+1)) / (a - b) m steps after it,
// with a = exp(-dt/t1), b = exp(-dt/t2); Gk = norm Y, norm making the
// continuous response peak at gmax.
float a = {exp {-dt / t1}}
float b = {exp {-dt / t2}}
float tp = t1 * t2 * {log {t1 / t2}} / (t1 - t2)
float norm = 1e-9 * (t1 - t2) / (t1 * t2 * ({exp {-tp / t1}} - {exp {-tp / t2}}))
float x0 = t1 * (1 - a) / dt
int first = 0
int good = 1
float am = a
float bm = b
float want
float got
int s
for (s = 1; s <= 400; s = s + 1)
  step 1
  got = {getfield /ps Gk}
  if (first == 0 && got > 0)
    first = s
  end
  if (first > 0)
    want = norm * x0 * t2 * (1 - b) * (am - bm) / (a - b)
    if ({abs {got - want}} > 1e-5 * want)
      good = 0
      echo step {s}: Gk {got}, formula {want}
    end
    am = am * a
    bm = bm * b
  end
end
echo probe delivered at step {first}
echo probe Gk follows the formula: {good}
