// A spherical soma and a dendrite with a channel of the library's
// prototype HH.
*set_global RM 1
*set_global CM 0.01
*set_global RA 1
*set_global EREST_ACT -0.07
*cartesian
*absolute
*spherical
soma none 0 0 0 20
*cylindrical
dend soma 0 0 100 2 HH 100
