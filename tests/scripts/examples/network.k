// korvale
// Not run itself: network.args runs the example model demo/network.k. Its
// key numbers, by hand:
// - synapses on the 20 x 10 grid, each cell to its 8-neighbourhood: 2 x
//   (19 x 10 horizontal + 20 x 9 vertical + 2 x 19 x 9 diagonal pairs) = 1424;
// - the delay from cell 0 to its diagonal neighbour: 20 um sqrt 2 / 0.5 m/s
//   = 0.0565685 ms; its weight, 40, as given;
// - the corner cell's spike: a passive cell of 10 nS and 100 pF driven by
//   1 nA from 1 ms crosses -50 mV at 1 + 10 ln(1/0.8) = 3.231 ms (within the
//   50 us step);
// - every cell fires, once: 200 lines in the spike file.
