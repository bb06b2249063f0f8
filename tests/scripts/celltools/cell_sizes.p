*rand_spines 5 2 1 0 1 /library/spine
*spherical
soma none 0 0 0 20
*cylindrical
dend soma 0 0 100 2
