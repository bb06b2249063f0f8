// korvale
// ligand2_chan, electrodif and vdep_ligdep_chan with values by hand.
// ligand2_chan with constant rates k1f 1, k1b 2, k2f 3, k2b 4, gamma 5,
// delta 6 and T = 0.5 (orders 1): a11 = -4, a12 = 3.5, b1 = 0.5, a21 = 0,
// a22 = -10.5, b2 = 1.5; the steady state solves the 2x2 system: TR1 =
// 10.5/42 = 0.25, TR2 = 6/42 = 0.1428571; a step keeps it.
// electrodif, z 2, T 300 K, mV units: chi = 2 96485 0.001/(300 8.31) =
// 0.07740473; at -60 mV with ce 2, ci 1e-4 and Pca 1e-6 the GHK formula
// gives I = -1.809818, Vr = ln(2e4)/chi = 127.94421 and pseudoG =
// I/(v - Vr) = 0.009629549 (python from the formulas); at 0 mV I =
// z Pca F (ci - ce) = -0.3859207; an open fraction of 2/4 halves I.
// vdep_ligdep_chan: a sigmoid steady state (power -1, offset 1) at its
// midpoint is 0.5, by type 1 with the shape set from the intercepts, and by
// type 0 with a ligand factor of 1.
setclock 0 1e-3
create compartment /src
setfield /src Em 0.5 initVm -60 Vm -60
create ligand2_chan /k
setfield /k k1f.min 1 k1b.min 2 k2f.min 3 k2b.min 4 gamma.min 5 delta.min 6
setfield /k k1f.slope 1 k1b.slope 1 k2f.slope 1 k2b.slope 1 gamma.slope 1 delta.slope 1
setfield /k k1f.in_exp_power 1 k1b.in_exp_power 1 k2f.in_exp_power 1 k2b.in_exp_power 1 gamma.in_exp_power 1 delta.in_exp_power 1
setfield /k rxn_ord1 1 rxn_ord2 1 Gbar 2 cond_state 2
addmsg /src /k LIGAND Em
addmsg /src /k VOLTAGE Vm
addtask Simulate /k -action PROCESS
reset
echo coefficients {getfield /k a11} {getfield /k a12} {getfield /k b1} {getfield /k a21} {getfield /k a22} {getfield /k b2}
echo steady {getfield /k TR1} {getfield /k TR2} {getfield /k G}
step
echo kept {getfield /k TR1} {getfield /k TR2}
call /k CHECK

create electrodif /g
setfield /g charge 2 T 300 Vunits 0.001 Pca 1e-6 open 1 conc_ext 2 conc_int 1e-4
addmsg /src /g VOLTAGE Vm
addtask Simulate /g -action PROCESS
reset
echo chi {getfield /g chi}
echo ghk {getfield /g I} {getfield /g Vr} {getfield /g pseudoG}
echo product {{getfield /g pseudoG} * ({getfield /g Vm} - {getfield /g Vr})}
setfield /src Vm 0
step
echo zero {getfield /g I}
create compartment /of
setfield /of Em 2 Cm 4
addmsg /of /g OPEN_FRACTION Em Cm
step
echo half {getfield /g I} {getfield /g open}

create compartment /w
setfield /w initVm -40 Vm -40 Em 0.3
function ligdep(path, type)
  create vdep_ligdep_chan {path}
  setfield {path} act_ss_type {type} act_tau_type {type} act_power 1 Gbar 1
  setfield {path} act_ssv.power -1 act_ssv.offset 1 act_tauv.power 1 act_tauv.min 0.01 act_tauv.slope 1
  setfield {path} act_ssca.min 1 act_ssca.slope 1 act_ssca.in_exp_power 1 act_tauca.min 1 act_tauca.slope 1 act_tauca.in_exp_power 1
  addmsg /w {path} VOLTAGE Vm
  addmsg /w {path} LIGAND Em
  addtask Simulate {path} -action PROCESS
end
ligdep /d1 1
setfield /d1 act_ssv.max_int 1 act_ssv.v0_int -40 act_ssv.slope_int -5 act_tauv.min_int 0.01 act_tauv.slope_int 1
ligdep /d0 0
setfield /d0 act_ssv.max 1 act_ssv.v0 -40 act_ssv.slope -5
reset
echo ligdep {getfield /d1 act} {getfield /d1 act_ssv.slope} {getfield /d0 act}
step
echo ligdep kept {getfield /d1 act} {getfield /d0 act} {getfield /d1 act_tauv.rate_const}
