// Control lines: globals, origin, warnings, prototypes, cell roots.
*set_global CM {MYCM}
*set_global RM 2
*set_global EREST_ACT -0.07
*set_global NAME 5
*origin 3e-5 4e-5 0
*lambda_warn 0.5 0.1
soma none 0 0 0 10
a soma 0 0 10 1 Na 100 Na 200
b . 0 0 11 1
*set_global CONNECTTAIL 2
c soma 0 10 0 1
*set_global CONNECTTAIL 0
d soma 10 0 0 1
*set_global CONNECTTAIL 1
*memb_factor 20
e soma 0 0 -10 1
*compt /library/nothing
*compt /library/notcompt
*compt /library/compartment
*double_endpoint
f soma 0 0 0 0 -5 0 1
*double_endpoint_off
*start_cell /library
*makeproto /
*start_cell /cell2
g none 0 0 10 1
*append_to_cell /cell
h soma 0 0 20 1
