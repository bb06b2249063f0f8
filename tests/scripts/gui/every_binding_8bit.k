//korvale
// The script of every_binding on an 8-bit PseudoColor screen, where every
// colour is an index into a colormap of 256 writable cells.
str path = {getenv TESTDIR} @ " ."
setenv SIMPATH {path}
include every_binding
