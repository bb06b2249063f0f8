// A spherical soma with two channels and three dendrites.
*cartesian
*relative
*spherical
soma none 0 0 0 20 Na 1200 K 360
*cylindrical
dend1 soma 0 0 50 2 Na 100
dend2 . 30 40 0 1.5 K 50
branch dend1 10 0 0 1
