// korvale
// Control lines of cell_controls.p and cell_sym.p; expected values by hand
// (pi = 3.14159265, RA = 1 ohm m):
//   "*set_global CM {MYCM}" takes MYCM = 0.02; RM 2; EREST_ACT -0.07 also
//   becomes the leak potential (no ELEAK global). The string global NAME is
//   refused. "*lambda_warn 0.5 0.1" has min > max: defaults 0.01 and 0.2.
//   soma starts at the origin (3e-5, 4e-5, 0) m and ends at 0: len 5e-5.
//   a: Na twice, the second refused: Gbar = 100 pi 1e-5 1e-6 = 3.1415927e-9.
//   b ("." = a): 1 um of 1 um, lambda = sqrt(1e-6 2/4) = 7.0710678e-4 m,
//   0.0014142 lambdas: warned; f, 5 um: 0.0070711 lambdas: warned.
//   CONNECTTAIL 2: c sends two RAXIAL; 0: d sends none, but has its AXIAL.
//   memb_factor 20 for e: S' = 20 pi 1e-5 1e-6 = 6.2831853e-10, Cm = 0.02 S'
//   = 1.2566371e-11, Rm = 2/S' = 3.1830989e9.
//   f, double endpoint: from 0 to (0, -5, 0) um. g is made in /cell2 from
//   the origin to (0, 0, 10) um: len sqrt(9 + 16 + 1) 1e-5 = 5.0990195e-5.
//   After "*append_to_cell /cell" h joins /cell, which is counted: 8
//   compartments (soma a b c d e f h), one channel, the root.
//   cell_sym.p: symmetric compartments; b's parent already has a as a
//   tail-side child, so a and b exchange CONNECTCROSS: each receives
//   CONNECTHEAD and CONNECTCROSS (2), the soma two CONNECTTAIL.
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
float MYCM = 0.02
str NAME = "text"
create neutral /library
create compartment /library/compartment
setfield /library/compartment len 1e-5
create symcompartment /library/symcompartment
create neutral /library/notcompt
create hh_channel /library/Na
readcell {getenv TESTDIR}/cell_controls.p /cell
echo globals {CM} {RM} {EREST_ACT} {NAME}
echo soma {getfield /cell/soma len} {getfield /cell/soma x0} {getfield /cell/soma y0} {getfield /cell/soma initVm} {getfield /cell/soma Em}
echo a {getfield /cell/a/Na Gbar} {el /cell/a/##[]}
echo b {getmsg /cell/b -incoming -source 0}
echo tails {getmsg /cell/c -outgoing -count} {getmsg /cell/d -outgoing -count} {getmsg /cell/d -incoming -count}
echo e {getfield /cell/e Cm} {getfield /cell/e Rm}
echo f {getfield /cell/f y} {getfield /cell/f len} {getfield /cell/f y0}
echo g {getfield /cell2/g len} {getmsg /cell2/g -incoming -count}
echo h {getmsg /cell/h -incoming -source 0}
echo {el /library/#[]}
readcell {getenv TESTDIR}/cell_sym.p /cell
echo {el /cell/#[]} {getfield /cell/soma coeff} {getmsg /cell/a -incoming -count} {getmsg /cell/b -incoming -count} {getmsg /cell/soma -incoming -count}
echo {getmsg /cell/b -incoming -source 1} {getmsg /cell/a -incoming -source 1}
create neutral /empty
readcell {getenv TESTDIR}/cell_sym.p /empty
echo {el /empty/#[]}
// With -hsolve the cell is a solver over symcompartments, its symflag 1.
readcell {getenv TESTDIR}/cell_sym.p /solved -hsolve
echo {getfield /solved path} symflag {getfield /solved symflag}
