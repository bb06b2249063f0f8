// korvale
// Reading cell_basic.p (RM 1 ohm m^2, RA 1 ohm m, CM 0.01 F/m^2). Expected
// values by hand, pi = 3.14159265:
//   soma, a sphere of 20 um: S = pi d^2 = 1.2566371e-9 m^2, Rm = RM/S =
//     7.9577472e8 ohm (its pair "RM 5" recomputes the same value from RM),
//     Cm = CM S = 1.2566371e-11 F, Ra = RA 13.5/(pi d) = 214859.17 ohm.
//   dend, 100 um of 2 um: lambda = sqrt(d RM/(4 RA)) = 7.0710678e-4 m, so
//     E = 0.1414214 > 0.05 gives int(E/0.05) + 1 = 3 pieces dend, 2dend,
//     3dend of 33.333333 um: S = pi l d = 2.0943951e-10, Rm = 4.7746483e9,
//     Cm = 2.0943951e-12, Ra = 4 RA l/(pi d^2) = 1.0610330e7; Na 1200 S/m^2
//     on the line's own (first) piece: Gbar = 1200 S = 2.5132741e-7 S.
//     Ends at z = 33.33, 66.67 and 100 um.
//   read2 (continued over three lines) starts at its parent as written,
//     dend (z = 33.333 um), and ends at 130 um: 96.667 um of 2 um, E =
//     0.1367 splits it in 3 of 32.222 um; its messages go to dend's last
//     piece 3dend. Na -5e-9 is absolute: Gbar = 5e-9.
//   polar1, relative polar r 10 theta 90 phi 90: 10 um along y from dend.
//   kid: from z = 33.333 to 110 um, 1 um across: lambda = 5e-4 m, E =
//     0.15333, 4 pieces of 19.1667 um; the last, 4kid, has Rm =
//     1/(pi 19.1667e-6 1e-6) = 1.6607474e10 and takes the field pairs: the
//     missing field is reported, Em -0.06 still set.
//   skipped (ifequal SKIP 1 with SKIP = 1) and soma2 (block comment) are not
//   made; the summary counts 7 compartments, 2 channels and the root.
//   The bad line ends on physical line 29.
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
float SKIP = 1
create neutral /library
create compartment /library/compartment
create hh_channel /library/Na
readcell {getenv TESTDIR}/cell_basic.p /cell -lambdasplit 0.05
echo {el /cell/#[]}
echo soma {getfield /cell/soma Rm} {getfield /cell/soma Cm} {getfield /cell/soma Ra} {getfield /cell/soma len} {getfield /cell/soma Em}
echo dend {getfield /cell/dend Rm} {getfield /cell/dend Cm} {getfield /cell/dend Ra} {getfield /cell/dend len}
echo Na {getfield /cell/dend/Na Gbar} {getfield /cell/read2/Na Gbar}
echo ends {getfield /cell/dend z} {getfield /cell/2dend z} {getfield /cell/3dend z} {getfield /cell/3dend z0}
echo initVm {getfield /cell/2dend initVm} {getfield /cell/2dend Em}
echo read2 {getmsg /cell/read2 -incoming -source 0} {getfield /cell/read2 len} {getfield /cell/read2 z0}
echo polar1 {{getfield /cell/polar1 y} - {getfield /cell/polar1 y0}} {{abs {getfield /cell/polar1 x}} < 1e-9} {getfield /cell/polar1 z}
echo kid {getfield /cell/4kid Rm} {getfield /cell/4kid Em} {getfield /cell/kid Em}
pwe
readcell {getenv TESTDIR}/cell_basic.p /c2 -split 0
readcell {getenv TESTDIR}/cell_basic.p /c2 -lambdasplit 0.6
readcell nofile.p /c2
echo {exists /c2}
