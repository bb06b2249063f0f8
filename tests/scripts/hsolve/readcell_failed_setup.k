//korvale
// A cell read with -hsolve has the solver as its root. A SETUP that fails
// (here an hh_channel in chanmode 2) leaves the cell as it was, unsolved,
// and says so: its elements step it exactly as a copy of the cell read
// without the solver (/plain). SETUP in chanmode 0 then solves it; 10 steps
// of 10 us move the dendrite by under 0.2 mV from rest, and the solver's
// backward Euler and the elements' exponential Euler agree within 1% of
// that move.
setclock 0 1e-5
create neutral /library
create compartment /library/compartment
create hh_channel /library/HH
setfield /library/HH Ek 0.045 Gbar 1e-9 Xpower 1 Ypower 0 \
    X_alpha_FORM 1 X_alpha_A 100 X_alpha_B 0.02 X_alpha_V0 0 \
    X_beta_FORM 1 X_beta_A 50 X_beta_B -0.02 X_beta_V0 0
readcell cell_hh.p /cell -hsolve
readcell cell_hh.p /plain
setfield /cell chanmode 2
call /cell SETUP
echo kept: {exists /cell} {exists /cell/soma} {exists /cell/dend/HH}, set up {getfield /cell ncompts}
reset
step 10
echo unsolved as the plain cell: {{getfield /cell/dend Vm} == {getfield /plain/dend Vm}}
setfield /cell chanmode 0
call /cell SETUP
reset
step 10
float move = {getfield /plain/dend Vm} + 0.07
echo solved: {getfield /cell ncompts} compartments, moved {move > 0 && move < 2e-4}, \
    agrees {{abs {{getfield /cell/dend Vm} - {getfield /plain/dend Vm}}} < 0.01 * {move}}
