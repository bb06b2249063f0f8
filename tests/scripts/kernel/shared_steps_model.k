// korvale
// The model of shared_steps.k, run by it once on one thread and once on
// four (KORVALE_THREADS): 1500 HH point cells with synapses, 2000 passive
// compartments of which every hundredth of the first thousand reads the
// potential of the one a thousand places further on in the same pass, a
// channel whose alpha form is unknown (it warns at every step), and one
// passive reference compartment. It prints every cell's potential after
// 300 steps of 0.1 ms and writes the spikes to spikes.txt.
int NE = 1200
int NI = 300
setclock 0 1e-4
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
setfield /lib/cell/exc Ek 0 tau1 1e-3 tau2 5e-3 gmax 2e-9
create synchan /lib/cell/inh
setfield /lib/cell/inh Ek -0.08 tau1 1e-3 tau2 10e-3 gmax 3e-9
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
  setfield /net/e[{j}] inject {(0.7 + 0.5 * (j % 31) / 31.0) * 1e-9}
end
for (j = 0; j < NI; j = j + 1)
  setfield /net/i[{j}] inject {(0.7 + 0.5 * ((j + 5) % 31) / 31.0) * 1e-9}
end
randseed 77
planarconnect /net/e[]/spk /net/#[]/exc -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.05
planarconnect /net/i[]/spk /net/#[]/inh -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.05
syndelay /net/#[]/exc 1e-3
syndelay /net/#[]/inh 1.5e-3
// Gate X of this channel has no rate form the channel knows: each step warns.
create hh_channel /net/e[600]/bad
setfield /net/e[600]/bad Ek -0.077 Gbar 1e-7 Xpower 1 Ypower 0 X_alpha_FORM 7 \
  X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
addmsg /net/e[600] /net/e[600]/bad VOLTAGE Vm
addmsg /net/e[600]/bad /net/e[600] CHANNEL Gk Ek

create neutral /pas
int k
for (k = 0; k < 2000; k = k + 1)
  create compartment /pas/p[{k}]
  setfield /pas/p[{k}] Rm 1e8 Cm 1e-10 Ra 1e8 Em -0.07 initVm -0.07 inject {(k % 17) * 1e-11}
end
for (k = 0; k < 1000; k = k + 100)
  addmsg /pas/p[{k + 1000}] /pas/p[{k}] AXIAL Vm
end

// tau = Rm Cm = 10 ms, V(inf) = Em + inject Rm = -0.06 V: after 30 ms
// V = -0.06 - 0.01 exp(-3) = -0.06049787068 V.
create compartment /ref
setfield /ref Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07 inject 1e-10

create spikehistory /log
setfield /log filename spikes.txt ident_toggle 1 leave_open 1
addmsg /net/#[]/spk /log SPIKESAVE

addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=segment][CLASS!=channel] -action PROCESS
addtask Simulate /##[CLASS!=channel][CLASS!=segment] -action PROCESS
reset
step 300
float d = {getfield /ref Vm} + 0.06049787068
echo reference within 1e-8 V of the formula: {{abs {d}} < 1e-8}
for (j = 0; j < NE; j = j + 1)
  echo {getfield /net/e[{j}] Vm}
end
for (j = 0; j < NI; j = j + 1)
  echo {getfield /net/i[{j}] Vm}
end
for (k = 0; k < 2000; k = k + 1)
  echo {getfield /pas/p[{k}] Vm}
end
