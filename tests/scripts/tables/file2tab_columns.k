// korvale
// file2tab with two and three columns and with -autofill beside a third
// column. Expected by hand: 7 numbers in 3 columns make 2 whole rows
// (xdivs 1) and the last number is left over; 5 numbers in 2 columns make
// 2 rows; the -autofill table indexes all 7 numbers (0..6, xdivs 6) and
// the third column still goes to -table3.
sh echo 1 2 3 > cols3.txt
sh echo 4 5 6 >> cols3.txt
sh echo 7 >> cols3.txt
sh echo 1 2 3 4 5 > cols2.txt
create tabchannel /c
file2tab cols3.txt /c X_A -table2 X_B -table3 Y_A
echo three {getfield /c X_A->xdivs} {getfield /c X_A->table[0]} {getfield /c X_A->table[1]} {getfield /c X_B->table[0]} {getfield /c X_B->table[1]} {getfield /c Y_A->table[0]} {getfield /c Y_A->table[1]}
file2tab cols2.txt /c Z_A -table2 Z_B
echo two {getfield /c Z_A->xdivs} {getfield /c Z_A->table[1]} {getfield /c Z_B->table[1]}
file2tab cols3.txt /c X_A -autofill X_B -table3 Y_A
echo auto {getfield /c X_A->xdivs} {getfield /c X_B->xdivs} {getfield /c X_B->table[6]} {getfield /c Y_A->table[1]}
