*spherical
soma none 0 0 0 10
*cylindrical
*rand_branches 2 1 3 br 1 5 5 0.5 0.5 1 3 3 0.3 0.3 1 2 2 0.2 0.2
t1 soma 0 0 10 1
*spherical
ball soma 0 0 0 1
*cylindrical
t3 soma 10 0 0 3
