// korvale
// readcell, writecell, readcell again: both cells must hold the same values.
// Expected values by hand (RM 1 ohm m^2, RA 1 ohm m, CM 0.01 F/m^2, pi =
// 3.14159265), the same for /A and /B:
//   soma, a sphere of 20 um: S = pi d^2 = 1.2566371e-9 m^2, Rm = 1/S =
//     7.9577472e8, Cm = 0.01 S = 1.2566371e-11, Ra = 13.5/(pi d) =
//     214859.17; Na 1200 S = 1.5079645e-6 S, K 360 S = 4.5238934e-7 S.
//   dend1, 50 um of 2 um along z: S = pi l d = 3.1415927e-10, Rm =
//     3.1830989e9, Cm = 3.1415927e-12, Ra = 4 l/(pi d^2) = 1.5915494e7;
//     Na 100 S = 3.1415927e-8.
//   dend2, from dend1's end by (30, 40, 0) um, 1.5 um: l = 50 um, S =
//     2.3561945e-10, Rm = 4.2441318e9, Cm = 2.3561945e-12, Ra = 2.8294212e7;
//     K 50 S = 1.1780972e-8.
//   branch, from dend1's end by (10, 0, 0) um, 1 um: S = 3.1415927e-11,
//     Rm = 3.1830989e10, Cm = 3.1415927e-13, Ra = 1.2732395e7.
// The written file keeps the sphere in "*spherical" ... "*cylindrical".
// A mistyped cell name or a cell without compartments leaves an existing
// file as it was (its line count, 29, is that of the file written here).
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
create hh_channel /library/Na
create hh_channel /library/K
readcell {getenv TESTDIR}/cell_round.p /A
writecell A.p /A -author tester
readcell A.p /B
str c
foreach c (A B)
    echo {c}
    showfield /{c}/soma Rm Cm Ra len dia x y z
    showfield /{c}/soma/Na Gbar
    showfield /{c}/soma/K Gbar
    showfield /{c}/dend1 Rm Cm Ra len dia x y z
    showfield /{c}/dend1/Na Gbar
    showfield /{c}/dend2 Rm Cm Ra len dia x y z
    showfield /{c}/dend2/K Gbar
    showfield /{c}/branch Rm Cm Ra len dia x y z
end
sh "grep -v '^//' A.p | grep -v '^$'"
writecell A.p /Atypo
create neutral /empty
writecell A.p /empty
sh "wc -l < A.p"
writecell nodir/A.p /A
