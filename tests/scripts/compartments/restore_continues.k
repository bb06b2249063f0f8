// korvale
// A run saved, carried on, then restored and carried on again repeats what
// followed the save exactly: the soma's Vm (as a 17-digit text, which tells
// doubles apart bit for bit) after 100, 250 and 500 further steps is the same
// both times. The compartment steps before its channels, so the first step
// after restore reads the conductances the channels hold then: they must be
// those of the saved gates, not those of the state restore replaced. Two
// Hodgkin-Huxley somas under 1 nA: one with hh_channels, one with
// tabchannels (the squid rates of hh_soma.k and tabchannel_soma.k).
floatformat %0.17g
setclock 0 1e-5
str c
foreach c (/hh /tab)
    create compartment {c}
    setfield {c} Rm 3.333333333e7 Cm 1e-10 Em -0.054387 initVm -0.065 inject 1e-9
end
create hh_channel /hh/Na
setfield /hh/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1 \
    X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 \
    X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 \
    Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 \
    Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035
create hh_channel /hh/K
setfield /hh/K Ek -0.077 Gbar 3.6e-6 Xpower 4 Ypower 0 \
    X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 \
    X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065
create tabchannel /tab/Na
setfield /tab/Na Ek 0.05 Gbar 1.2e-5 Xpower 3 Ypower 1
setupalpha /tab/Na X -4000 -1e5 -1 0.04 -0.01  4000 0 0 0.065 0.018
setupalpha /tab/Na Y 70 0 0 0.065 0.02  1000 0 1 0.035 -0.01
create tabchannel /tab/K
setfield /tab/K Ek -0.077 Gbar 3.6e-6 Xpower 4
setupalpha /tab/K X -550 -1e4 -1 0.055 -0.01  125 0 0 0.065 0.08
foreach c (/hh /tab)
    addmsg {c} {c}/Na VOLTAGE Vm
    addmsg {c}/Na {c} CHANNEL Gk Ek
    addmsg {c} {c}/K VOLTAGE Vm
    addmsg {c}/K {c} CHANNEL Gk Ek
end
addtask Simulate /##[CLASS=membrane] -action PROCESS
addtask Simulate /##[CLASS=channel] -action PROCESS
reset

function trace
    str t = ""
    step 100
    t = {getfield /hh Vm} @ " " @ {getfield /tab Vm}
    step 150
    t = {t} @ " " @ {getfield /hh Vm} @ " " @ {getfield /tab Vm}
    step 250
    return {t} @ " " @ {getfield /hh Vm} @ " " @ {getfield /tab Vm}
end

step 300
echo {save /##[TYPE!=neutral] state.dat}
str first = {trace}
echo {restore state.dat}
str second = {trace}
echo same: {strcmp {first} {second}}
