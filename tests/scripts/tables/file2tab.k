// korvale
// tab2file and file2tab. A table with entries i^2 (i = 0..10) is written
// in modes y, xy and index and read back; the -xy file of the pairs
// (0, 0), (1, 10), (2, 20) resampled to 10 divisions gives 2k at entry k
// (linear between the points); x values that only decrease have no range.
create table /t
call /t TABCREATE 10 0 1
setfield /t table =i,1
setfield /t table =*,/t/table
tab2file y.txt /t table -overwrite
tab2file y5.txt /t table -nentries 5 -overwrite
tab2file xy.txt /t table -mode xy -overwrite
tab2file ix.txt /t table -mode index -overwrite
create table /r
file2tab y.txt /r table
echo y {getfield /r table->xdivs} {getfield /r table->table[7]} {getfield /r table->calc_mode} {getfield /r table->xmax}
file2tab y5.txt /r table -calc_mode 1
echo y5 {getfield /r table->xdivs} {getfield /r table->table[5]} {getfield /r table->calc_mode}
file2tab xy.txt /r table -table2 other
echo pairs {getfield /r table->xdivs} {getfield /r table->table[3]}
file2tab xy.txt /r table -autofill other -skiplines 2
echo skipped {getfield /r table->xdivs} {getfield /r table->table[0]} {getfield /r table->table[1]}
sh echo 0 0 > pts.txt
sh echo 1 10 >> pts.txt
sh echo 2 20 >> pts.txt
file2tab pts.txt /r table -xy 10
echo xy {getfield /r table->xdivs} {getfield /r table->xmax} {getfield /r table->table[0]} {getfield /r table->table[3]} {getfield /r table->table[5]} {getfield /r table->table[10]}
sh echo 3 1 > down.txt
sh echo 2 2 >> down.txt
sh echo 1 3 >> down.txt
file2tab down.txt /r table -xy 10
file2tab none.txt /r table
file2tab y.txt /r table -skiplines 50
sh echo > empty.txt
file2tab empty.txt /r table
tab2file m.txt /t table -mode beta
tab2file m.txt /nowhere table
tab2file m.txt /t input
file2tab pts.txt /r table -xy 0
