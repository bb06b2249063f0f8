// korvale
// Not run itself: branched_cell.args runs the example model
// demo/branched_cell.k as a user would. Its key numbers, worked
// independently:
// - the tip's share of the soma's steady deflection: the cell's compartments
//   as a resistor ladder (python, from the cell file: membrane conductance
//   pi d l / RM, axial resistance RA l / (pi d^2 / 4), the trunk of 10
//   compartments 2 um x 20 um, each daughter 10 of 1.26 um x 30 um, ratio
//   product of 1/(1 + ra G) inward from the tips) gives 0.846506; cable
//   theory for the equivalent cylinder, 1/cosh(0.578) = 0.853, differs by
//   the half compartment that lumping moves to the sealed ends;
// - the ASCII file's lines: one a step, 0.4 s / 50 us = 8000.
