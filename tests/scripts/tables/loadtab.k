// korvale
// loadtab in full, continued and ended early. The numbers are those typed
// on the command lines; entries not given stay 0; values past xdivs are
// dropped.
create table /t
loadtab /t table 1 4 0 1 0 1 2 3 4
echo full {getfield /t table->xdivs} {getfield /t table->table[4]} {getfield /t table->dx}
loadtab /t table 0 4 -1 1 10 11 12
echo pending {getfield /t table->table[1]}
loadtab -cont 13 14 15 16
echo continued {getfield /t table->table[1]} {getfield /t table->table[4]} {getfield /t table->calc_mode} {getfield /t table->xmin}
loadtab -cont 1
loadtab /t table 1 4 0 2 5 6 7
loadtab -end
echo ended {getfield /t table->table[2]} {getfield /t table->table[3]} {getfield /t table->xmax}
loadtab /t table 1 2 0 1 \
   0.5 0.25 \
   0.125
echo joined {getfield /t table->table[2]}
loadtab /nowhere table 1 2 0 1 1 2 3
loadtab /t table 1 2 0 1
loadtab
