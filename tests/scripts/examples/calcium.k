// korvale
// Not run itself: calcium.args runs the example model demo/calcium.k. Its
// steady state, by hand (F = 96487 C/mol): x = I/(2 F vmax) = 1e-12 /
// (2 96487 1e-17) = 0.518205, C = Kd x/(1 - x) = 1.07557 uM in both shells,
// bound fraction C/(C + kBb/kBf) = 1.07557/(1.07557 + 1) = 0.518205. After
// 1 s (about a hundred of the slowest time constants, about 10 ms with the
// buffer) the shells are there to better than 1e-4.
