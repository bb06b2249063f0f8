// korvale
// Not run itself: branched_cell_quiet.args runs the example model
// demo/branched_cell.k, a correct model (a multi-compartment cell under the
// Hines solver, a cell file without spheres made by mistake, outputs that
// name their columns, no action changed after reset), and the expected
// output is that none of the warnings about quiet traps is printed.
