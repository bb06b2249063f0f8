// korvale
// Key numbers of the Hodgkin-Huxley soma example: m_inf of Na at -65 mV is
// alpha/(alpha+beta) with alpha = 0.1*25/(e^2.5-1) = 0.2236/ms and beta =
// 4/ms, 0.05293; the rest is -65 mV by construction (Em -54.387 mV balances
// the resting Na and K currents); at 10 uA/cm^2 the squid axon fires
// repetitively with a period near 14.6 ms (Hodgkin and Huxley, 6.3 C), three
// spikes in the 40 ms step.
// Not run itself: hh_soma.args runs the example model demo/demo.k (make run)
// as a user would, with the shipped start-up file, and hh_soma.expected
// checks its key numbers against independent values.
