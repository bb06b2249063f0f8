// Prototypes with concentration elements and channels, and a prototype
// made from a cell of its own.
*compt /library/pshell
six none 0 0 0 6
four none 0 0 0 4.4
*compt /library/pcyl
cyl none 0 0 20 3 shellpair 0.5 Ca 5.2e-6 Kt 100
*compt /library/sph
sph none 0 0 0 2
*compt /library/compartment
*start_cell /library/dend
dend none 0 0 10 2
tip dend 0 0 20 1
*makeproto /library/dend
*append_to_cell
*compt /library/dend
x none 0 0 20 4
