// korvale
// A cell whose compartments send RAXIAL twice (a tail weight of 2) is
// written with every compartment once: the soma receives 4 RAXIAL
// messages (two from d1, two from d3), and the data lines are those of the
// file read, in relative microns: soma (root) 10 0 0 10, d1 from the soma
// 10 0 0, d2 from d1 10 0 0, d3 from the soma 0 10 0.
float RM = 1
float RA = 1
float CM = 0.01
create neutral /library
create compartment /library/compartment
silent 2
readcell {getenv TESTDIR}/cell_tail.p /t
echo {getmsg /t/soma -incoming -count}
writecell t.p /t
sh "grep -v '^//' t.p | grep -v '^$' | grep -v '^\*'"
