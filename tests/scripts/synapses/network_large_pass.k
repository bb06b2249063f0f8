// korvale
// The 50-cell network of network_schedule_order.k, stepped 500 times with
// 3000 more cells of the same kind beside it, unconnected to it, and then
// again without them. The extra cells make the passes too large for the
// caches, so the loop asks for records ahead; without them it does not.
// Asking ahead reads only what the steps read anyway, so the network's
// spikes must be the same both times, line for line.
int NE = 40
int NI = 10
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
  setfield /net/e[{j}] inject {(0.7 + 0.5 * (j % 7) / 7.0) * 1e-9}
end
for (j = 0; j < NI; j = j + 1)
  setfield /net/i[{j}] inject {(0.7 + 0.5 * ((j + 3) % 7) / 7.0) * 1e-9}
end
randseed 1234
planarconnect /net/e[]/spk /net/#[]/exc -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.2
planarconnect /net/i[]/spk /net/#[]/inh -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.2
syndelay /net/#[]/exc 1e-3
syndelay /net/#[]/inh 1.5e-3
create neutral /fill
copy /lib/cell /fill/c[0] -repeat 3000
for (j = 0; j < 3000; j = j + 1)
  setfield /fill/c[{j}] inject {(0.7 + 0.5 * (j % 13) / 13.0) * 1e-9}
end
create spikehistory /log
setfield /log ident_toggle 1
addmsg /net/#[]/spk /log SPIKESAVE

deletetasks
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=segment][CLASS!=channel] -action PROCESS
addtask Simulate /##[CLASS!=channel][CLASS!=segment] -action PROCESS

setfield /log filename with_fill.txt
reset
step 500
disable /fill
setfield /log filename alone.txt
reset
step 500

// 1 when two logs have the same lines
int lines = 0
function same_logs(a, b)
  str a, b
  str la, lb
  int same = 1
  lines = 0
  openfile {a} r
  openfile {b} r
  la = {readfile {a} -linemode}
  lb = {readfile {b} -linemode}
  while (!{eof {a}} || !{eof {b}})
    if ({strcmp {la} {lb}} != 0)
      same = 0
    end
    lines = lines + 1
    la = {readfile {a} -linemode}
    lb = {readfile {b} -linemode}
  end
  closefile {a}
  closefile {b}
  return {same}
end
echo "with and without the other cells agree:" {same_logs with_fill.txt alone.txt}
echo "a spike a cell at least:" {lines >= NE + NI}
