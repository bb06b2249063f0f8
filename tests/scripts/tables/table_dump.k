// korvale
// A 450-entry table and a tabchannel gate through simdump and back. The
// dump holds one loadtab per table with its entries in commands of at most
// 200 values ("loadtab -continue" twice for 450 entries, by the layout);
// read back, each entry equals the original exactly: the difference
// tables computed by "=-" are 0 everywhere (TABOP m and M over the
// entries, and the last entry on its own). The gate's n_inf at -70 mV,
// a grid point, is alpha/(alpha + beta) = 0.244587 from the rate formulas.
create neutral /a
create table /a/t
call /a/t TABCREATE 449 -0.1 0.35
setfield /a/t table =i,0.1
setfield /a/t table =e,/a/t/table
create tabchannel /a/k
setupalpha /a/k X -550 -1e4 -1 0.055 -0.01  125 0 0 0.065 0.08 -size 30
simdump saved.k -path /a -path /a/##
sh grep "^loadtab" saved.k
move /a /old
include saved
setfield /a/t table =-,/old/t/table
call /a/t TABOP m
echo min {getfield /a/t output}
call /a/t TABOP M
echo max {getfield /a/t output}
echo last {getfield /a/t table->table[449]} {getfield /a/t table->xdivs} {getfield /a/t table->xmax}
echo {call /a/k CALC_MINF X -0.07}
setfield /a/k X_B =-,/old/k/X_B
echo gate {getfield /a/k X_B->table[0]} {getfield /a/k X_B->table[17]} {getfield /a/k X_B->table[30]} {getfield /a/k X_alloced}
