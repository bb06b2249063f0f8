// korvale cell file: a soma and one dendrite that forks in two.
// Coordinates and diameters in micrometres, relative to the parent;
// channel densities in S/m^2 (readcell scales them by each compartment's
// area). The daughters follow Rall's 3/2 rule, 2 * 1.26^1.5 = 2^1.5, so
// the tree is electrically one cylinder: with RM 2 ohm m^2 and RA 1 ohm m,
// lambda is 1 mm in the trunk and 0.794 mm in a daughter, so L = 0.2 + 0.378.
*relative
*spherical
soma none 0 0 20 20 Na 1200 K 360
*cylindrical
// the trunk: 10 compartments of 20 um, diameter 2 um
d1 soma 20 0 0 2
d2 d1 20 0 0 2
d3 d2 20 0 0 2
d4 d3 20 0 0 2
d5 d4 20 0 0 2
d6 d5 20 0 0 2
d7 d6 20 0 0 2
d8 d7 20 0 0 2
d9 d8 20 0 0 2
d10 d9 20 0 0 2
// the daughters: 10 compartments of 30 um each, diameter 1.26 um
a1 d10 21.213 21.213 0 1.26
a2 a1 21.213 21.213 0 1.26
a3 a2 21.213 21.213 0 1.26
a4 a3 21.213 21.213 0 1.26
a5 a4 21.213 21.213 0 1.26
a6 a5 21.213 21.213 0 1.26
a7 a6 21.213 21.213 0 1.26
a8 a7 21.213 21.213 0 1.26
a9 a8 21.213 21.213 0 1.26
a10 a9 21.213 21.213 0 1.26
b1 d10 21.213 -21.213 0 1.26
b2 b1 21.213 -21.213 0 1.26
b3 b2 21.213 -21.213 0 1.26
b4 b3 21.213 -21.213 0 1.26
b5 b4 21.213 -21.213 0 1.26
b6 b5 21.213 -21.213 0 1.26
b7 b6 21.213 -21.213 0 1.26
b8 b7 21.213 -21.213 0 1.26
b9 b8 21.213 -21.213 0 1.26
b10 b9 21.213 -21.213 0 1.26
