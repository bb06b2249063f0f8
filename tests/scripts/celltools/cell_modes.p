// A cylinder soma along x and four dendrites along +x, +z, -y and (5,5,5).
*cartesian
*relative
soma none 20 0 0 20
px soma 10 0 0 2
pz px 0 0 10 2
my pz 0 -10 0 2
sp my 5 5 5 3
