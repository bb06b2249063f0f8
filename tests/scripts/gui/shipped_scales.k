//korvale
// Colour scales are found wherever the program is run from, SIMPATH first.
// Run without SIMPATH, with a start-up file in scales/ that has a scale
// "stripes" beside it: the first form loads "hot" from the program's own
// startup folder (no message), "stripes" comes from beside the start-up
// file, and a name found nowhere is reported. With SIMPATH naming
// scales/path, whose "stripes" is empty, that one is read first and its
// emptiness reported.
create xform /f
xcolorscale stripes
xcolorscale nosuch
setenv SIMPATH {getenv TESTDIR}/scales/path
xcolorscale stripes
echo done
