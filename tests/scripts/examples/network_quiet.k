// korvale
// Not run itself: network_quiet.args runs the example model demo/network.k,
// a correct model, and none of the warnings about quiet traps is printed.
