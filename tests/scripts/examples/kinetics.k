// korvale
// Not run itself: kinetics.args runs the example model demo/kinetics.k. Its
// key numbers, by hand: the equilibrium of R + L <-> RL from 1000 each with
// kf 1e-3, kb 0.5 solves (1000 - x)^2 = 500 x, x = 500. The deterministic
// step is checked within 1% of it after 20 s (30 relaxation times; the
// step's own error is about 0.1%). The stochastic mean over 200 s (about 300
// independent samples, standard deviation about 13, so a standard error
// near 0.75) is within 1% (more than six standard errors). The stochastic
// solver conserves R + RL = 1000 exactly.
// The enzyme E + S <-> ES -> E + P (k1 5e-3, k2 1, k3 2; 100 E, 1000 S):
// the mass-action equations dS/dt = -k1 E S + k2 ES, dES/dt = k1 E S -
// (k2 + k3) ES, dP/dt = k3 ES, E = 100 - ES, integrated by classical
// fourth-order Runge-Kutta in python with a step of 0.1 ms, give P = 833.6
// at 10 s; the deterministic step is within 1% (its error, of the order of
// dt times the complex's relaxation rate of about 8/s, is 0.4%). The
// stochastic enzyme keeps E + ES = 100 exactly, and by 220 s (about 25
// times the half-conversion time) every substrate molecule is product.
