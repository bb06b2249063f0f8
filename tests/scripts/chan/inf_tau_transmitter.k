// korvale
// inf_tau_chan, transmitter and ligand1_chan with values by hand. A record
// with max 0 is the constant min. inf_tau_chan with act_ss 0.8 and act_tau
// 0.01 s started at 0.1 relaxes as 0.8 - 0.7 exp(-t/0.01): 0.3754285 at
// 5 ms (exponential Euler is exact here); G = 2 act; without a VOLTAGE
// message the last Vm (-0.06) is used: I = (-0.06 - 0.05) G. A zero
// inactivation time constant makes that gate its steady state (0.3). A
// sigmoid steady state at its midpoint gives 0.5 after RESET.
// transmitter (delay 5, peak 1, tau_fall 2, dt 1, step k at time k - 1):
// exponential 0 before 5, 1 at 5, e^-1 = 0.3678794 at 7; linear 0.5 at 6,
// 0 from 7 on. ligand1_chan with alpha 2, beta 1: act_inf = 2 L^n/(2 L^n
// + 1) = 0.5 (L 0.5), 0.8 (L 2), 8/9 (L 2, n 2); MODULATE of beta by 0.5
// at L 1 gives 2/2.5 = 0.8; a negative order counts as 0: 2/3.
setclock 0 1e-3
create inf_tau_chan /c
setfield /c act_ss.min 0.8 act_ss.slope 1 act_tau.min 0.01 act_tau.slope 1
setfield /c inact_ss.min 0.3 inact_ss.slope 1 inact_tau.slope 1
setfield /c act_ss.in_exp_power 1 act_tau.in_exp_power 1 inact_ss.in_exp_power 1 inact_tau.in_exp_power 1
setfield /c act_power 1 Gbar 2 Vr 0.05 Vm -0.06
addtask Simulate /c -action PROCESS
reset
echo reset {getfield /c act} {getfield /c G}
setfield /c act 0.1
step 5
echo relaxed {getfield /c act} {getfield /c G} {getfield /c I}
setfield /c inact_power 1
step
echo instant {getfield /c inact} {getfield /c act_tau.rate_const} {getfield /c inact_tau.rate_const}
create compartment /v
setfield /v initVm -0.04 Vm -0.04
create inf_tau_chan /s
setfield /s act_ss.max 1 act_ss.v0 -0.04 act_ss.slope -0.005 act_ss.in_exp_power 1 act_ss.out_exp_power -1 act_ss.out_exp_offset 1
setfield /s act_tau.min 0.01 act_tau.slope 1 act_tau.in_exp_power 1 act_power 1 Gbar 1
addmsg /v /s VOLTAGE Vm
reset
echo sigmoid {getfield /s act} {getfield /s Vm}

setclock 0 1
create transmitter /te
setfield /te delay 5 peak 1 tau_fall 2 decay_type 0
create transmitter /tl
setfield /tl delay 5 peak 1 tau_fall 2 decay_type 1
create transmitter /th
setfield /th delay 0 peak 1 tau_fall 2 decay_type 2
addtask Simulate /te -action PROCESS
addtask Simulate /tl -action PROCESS
addtask Simulate /th -action PROCESS
reset
str e = ""
str l = ""
int k
for (k = 1; k <= 9; k = k + 1)
  step
  e = e @ " " @ {getfield /te trans_conc}
  l = l @ " " @ {getfield /tl trans_conc}
end
echo exponential{e}
echo linear{l}
echo hold {getfield /th trans_conc}

create compartment /src
setfield /src Em 0.5 Cm 2 Rm 1
function ligand_chan(path, order, field)
  create ligand1_chan {path}
  setfield {path} alpha.min 2 alpha.slope 1 beta.min 1 beta.slope 1 alpha.in_exp_power 1 beta.in_exp_power 1
  setfield {path} rxn_ord {order} act_power 1 Gbar 1
  addmsg /src {path} LIGAND {field}
end
ligand_chan /l1 1 Em
ligand_chan /l2 1 Cm
ligand_chan /l3 2 Cm
ligand_chan /l4 1 Rm
addmsg /src /l4 MODULATE 0.5 1
ligand_chan /l5 -1 Cm
ligand_chan /l6 1 Rm
addmsg /src /l6 MODULATE 0.5 5
reset
echo act_inf {getfield /l1 act_inf} {getfield /l2 act_inf} {getfield /l3 act_inf} {getfield /l1 G}
echo modulated {getfield /l4 act_inf} {getfield /l4 beta.rate_const} {getfield /l4 act_tau}
echo negative order {getfield /l5 act_inf}
call /l1 CHECK
