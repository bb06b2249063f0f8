// korvale
// An hh_channel's rate parameters changed between steps act at the very next
// step. One gate X (power 1) at a held V = 10 mV, dt 0.1 ms; the forms are
// alpha = A e^((V - V0)/B) (form 1) and A (V - V0)/(e^((V - V0)/B) - 1)
// (form 3). After RESET X = alpha/(alpha + beta); each step is exponential
// Euler X' = Xinf + (X - Xinf) e^(-(alpha + beta) dt). Worked step by step
// (python, math.exp):
//   alpha 100 e^(0.01/0.02), beta 50 e^(-0.01/0.02): X = 0.844637597, held
//   alpha's B 0.02 -> 0.01:                             0.846274438
//   beta's B -0.02 -> -0.01:                            0.848858814
//   alpha form 3, A 1e4, B 0.005:                       0.847536240
setclock 0 1e-4
create neutral /n
addfield /n v
setfield /n v 0.01
create hh_channel /g
setfield /g Ek 0 Gbar 1 Xpower 1 Ypower 0 \
    X_alpha_FORM 1 X_alpha_A 100 X_alpha_B 0.02 X_alpha_V0 0 \
    X_beta_FORM 1 X_beta_A 50 X_beta_B -0.02 X_beta_V0 0
addmsg /n /g VOLTAGE v
addtask Simulate /g -action PROCESS
reset
echo {getfield /g X}
step
echo {getfield /g X}
setfield /g X_alpha_B 0.01
step
echo {getfield /g X}
setfield /g X_beta_B -0.01
step
echo {getfield /g X}
setfield /g X_alpha_FORM 3 X_alpha_A 1e4 X_alpha_B 0.005
step
echo {getfield /g X} {getfield /g Gk}
