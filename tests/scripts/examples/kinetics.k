// korvale
// Not run itself: kinetics.args runs the example model demo/kinetics.k. Its
// key numbers, by hand: the equilibrium of R + L <-> RL from 1000 each with
// kf 1e-3, kb 0.5 solves (1000 - x)^2 = 500 x, x = 500. The deterministic
// step is checked within 1% of it after 20 s (30 relaxation times; the
// step's own error is about 0.1%). The stochastic mean over 200 s (about 300
// independent samples, standard deviation about 13, so a standard error
// near 0.75) is within 1% (more than six standard errors). The stochastic
// solver conserves R + RL = 1000 exactly.
