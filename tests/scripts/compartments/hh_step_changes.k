// korvale
// Every kind of change between steps of an hh_channel acts at the very next
// step: Gbar, a rate's V0, Ypower (a gate taken up from its state of 0),
// Xpower, a fractional Ypower, Ek, the clock's dt, the integration method
// (forward Euler and back), the voltage (Y's beta linoid at its V0, rate
// A B), a beta FORM, a B that puts u past 100 (sigmoid rate 0) and Xpower 0
// (X held, left out of Gk). Each line: X Y Gk Ik after one step. Expected
// values from an independent python step of the same rules (math.exp; the
// parameters and the added field v rounded to single precision first): rates A e^u, A/(e^u + 1),
// A (V - V0)/(e^u - 1) with u = (V - V0)/B; exponential Euler
// X' = X D + a/(a + b) (1 - D), D = e^(-(a + b) dt); forward Euler
// X' = X + (a - (a + b) X) dt; Gk = Gbar X^Xpower Y^Ypower; Ik = (Ek - V) Gk.
setclock 0 1e-4
create neutral /n
addfield /n v
setfield /n v 0.01
create hh_channel /g
setfield /g Ek 0 Gbar 1 Xpower 1 Ypower 0 \
    X_alpha_FORM 1 X_alpha_A 100 X_alpha_B 0.02 X_alpha_V0 0 \
    X_beta_FORM 1 X_beta_A 50 X_beta_B -0.02 X_beta_V0 0 \
    Y_alpha_FORM 2 Y_alpha_A 200 Y_alpha_B 0.01 Y_alpha_V0 0 \
    Y_beta_FORM 3 Y_beta_A -1e3 Y_beta_B -0.01 Y_beta_V0 0.02
addmsg /n /g VOLTAGE v
addtask Simulate /g -action PROCESS
reset
function show
    echo {getfield /g X} {getfield /g Y} {getfield /g Gk} {getfield /g Ik}
end
step
show
setfield /g Gbar 2
step
show
setfield /g X_alpha_V0 0.005
step
show
setfield /g Ypower 1
step
show
setfield /g Xpower 3
step
show
setfield /g Ypower 1.5
step
show
setfield /g Ek 0.05
step
show
setclock 0 2e-4
step
show
setmethod -1
step
show
setmethod 0
step
show
setfield /n v 0.02
step
show
setfield /g X_beta_FORM 2
step
show
setfield /g Y_alpha_B 1e-4
step
show
setfield /g Xpower 0
step
show
