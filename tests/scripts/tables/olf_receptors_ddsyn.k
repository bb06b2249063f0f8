// korvale
// Receptors and the dendrodendritic synapse, by hand.
// ddsyn: tau1 = tau2 = 2, gmax 1 gives norm e/2 = 1.359141; tau1 1, tau2 2
// gives tp = 2 ln 2 and norm -1/(2 (0.25 - 0.5)) = 2. With dt 0.1:
// xconst1 = 1 - e^-0.1 = 0.09516258, xconst2 = e^-0.1, yconst1 =
// 2 (1 - e^-0.05). One step of activation 1 from rest gives X = xconst1,
// Y = 0, Gk = 0; the next step without input X = xconst1 xconst2 =
// 0.08610666 and Y = xconst1 yconst1 = 0.009282268, Gk = 2 Y = 0.01856454.
// A V_PRESYN of 0.05 through a transform table of -0.1 0 0.1 -> 0 1 2
// adds 1.5.
// receptor2: weights 1 2 3 (nodors 3); an ODOR with odor_no 2.9 uses weight
// 3 (index 2), odor_no 3 is ignored: activation 0.5 3 = 1.5.
// receptor: Vmin -0.07, Vmax -0.03: a drive of 0.0008 (gain 0.0008, one
// odour of strength 1, weight 1) gives Vm = -0.07 + 0.0008/0.04 = -0.05; a
// drive of 0.01 is clamped at -0.03. min_rate = max_rate = 1 always fires.
setclock 0 0.1
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=segment] -action PROCESS
create ddsyn /eq
setfield /eq tau1 2 tau2 2 gmax 1
create ddsyn /d
setfield /d tau1 1 tau2 2 gmax 1
create compartment /pre
create compartment /act
addmsg /act /d ACTIVATION Vm
reset
echo norms {getfield /eq norm} {getfield /d norm}
setfield /act Vm 1
step 1
echo step1 X {getfield /d X} Y {getfield /d Y} Gk {getfield /d Gk}
setfield /act Vm 0
step 1
echo step2 X {getfield /d X} Y {getfield /d Y} Gk {getfield /d Gk}
deletemsg /d 0 -incoming
call /d TABCREATE 2 -0.1 0.1
setfield /d transf->table[0] 0 transf->table[1] 1 transf->table[2] 2
addmsg /pre /d V_PRESYN Vm
setfield /pre Vm 0.05
step 1
echo presyn activation {getfield /d activation}
create receptor2 /r2
setfield /r2 nodors 3
setfield /r2 response[0] 1 response[1] 2 response[2] 3 modulation 1 tau1 1 tau2 2 gmax 1
create neutral /odour
addfield /odour strength
addfield /odour number
setfield /odour strength 0.5 number 2.9
addmsg /odour /r2 ODOR strength number
create neutral /odour3
addfield /odour3 strength
addfield /odour3 number
setfield /odour3 strength 7 number 3
addmsg /odour3 /r2 ODOR strength number
reset
step 1
echo receptor2 activation {getfield /r2 activation}
create receptor /r
setfield /r Vmin -0.07 Vmax -0.03 min_rate 1 max_rate 1 response[0] 1
create neutral /smell
addfield /smell s
setfield /smell s 1
addmsg /smell /r ODOR s
create neutral /g
addfield /g gain
setfield /g gain 0.0008
addmsg /g /r GAIN gain
reset
step 1
echo receptor Vm {getfield /r Vm} state {getfield /r state}
setfield /g gain 0.01
step 1
echo clamped Vm {getfield /r Vm}
create ddsyn /bare
check
