// korvale
// Not run itself: fit.args runs the example model demo/fit.k, whose
// conjugate-gradient search must find the conductances the recorded trace
// was made with, gL = 5 nS and gK = 3 nS (within 0.1%), from a start at 10
// and 1 nS.
