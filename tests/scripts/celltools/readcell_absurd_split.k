// korvale
// A data line whose length would split it into more pieces than any cell
// has compartments is refused, naming its line, and the rest of the file is
// read. RM 1, RA 1, 2 um across: lambda = sqrt(d RM/(4 RA)) = 7.0710678e-4
// m. "far" runs 2147483647 um = 2147.483647 m: E = 3037000.5 lambdas, with
// -lambdasplit 0.05 int(E/0.05) + 1 = 60740010 pieces (float arithmetic:
// within 1e-5). "dend", 100 um: E = 0.1414214 gives 3 pieces.
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
sh "printf '*cartesian\n*absolute\n*spherical\nsoma none 0 0 0 20\n*cylindrical\nfar soma 0 0 2147483647 2\ndend soma 0 0 100 2\n' > far.p"
readcell far.p /cell -lambdasplit 0.05
echo {el /cell/#[]}
