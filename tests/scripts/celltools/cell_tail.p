// Each compartment sends its tail-side axial message twice.
*relative
*set_global CONNECTTAIL 2
soma none 10 0 0 10
d1 soma 10 0 0 2
d2 . 10 0 0 2
d3 soma 0 10 0 2
