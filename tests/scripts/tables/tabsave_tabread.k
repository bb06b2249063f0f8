// korvale
// TABSAVE then TABREAD restores every entry; a file of the other byte
// order (rewritten by swap_tabfile.py) and a version-1 file read back the
// same values; files of another size or kind are refused and leave the
// live tables as they were. The entries are set by hand: X_A[i] = i,
// X_B[i] = 2 i (i = 0..10), Z_A[i] = 100 + i, Z_B[i] = 1 over 5 divisions.
create tabchannel /c
call /c TABCREATE X 10 -0.1 0.05
call /c TABCREATE Z 5 0 1
setfield /c X_A =i,1
setfield /c X_B =i,2
setfield /c Z_A =i,1
setfield /c Z_A =+,100
setfield /c Z_B =+,1
call /c TABSAVE c.tab
setfield /c X_A ==,0
setfield /c X_B ==,0
setfield /c Z_A ==,0
call /c TABREAD c.tab
echo read {getfield /c X_A->table[7]} {getfield /c X_B->table[10]} {getfield /c Z_A->table[5]} {getfield /c Z_B->table[3]} {getfield /c X_A->xmin} {getfield /c X_A->dx}
sh python3 {getenv TESTDIR}/swap_tabfile.py c.tab swapped.tab
sh python3 {getenv TESTDIR}/swap_tabfile.py c.tab old.tab v1
setfield /c X_A ==,0
setfield /c X_B ==,0
call /c TABREAD swapped.tab
echo swapped {getfield /c X_A->table[7]} {getfield /c X_B->table[10]} {getfield /c Z_A->table[5]}
setfield /c X_A ==,-1
setfield /c X_B ==,-1
call /c TABREAD old.tab
echo version1 {getfield /c X_A->table[9]} {getfield /c X_A->table[10]} {getfield /c X_B->table[10]}
// X and Z saved; read into an element with Y and Z of those sizes: X's tables go to Y
create tabchannel /d
call /d TABCREATE Y 10 0 1
call /d TABCREATE Z 5 0 1
call /d TABREAD c.tab
echo into Y {getfield /d Y_A->table[7]} {getfield /d Y_A->xmin}
// Z of another size: refused, and X, which fits, is left untouched too
create tabchannel /e
call /e TABCREATE X 10 0 1
call /e TABCREATE Z 6 0 1
setfield /e X_A ==,3
call /e TABREAD c.tab
echo kept {getfield /e X_A->table[4]} {getfield /e Z_A->table[5]} {getfield /e X_A->xmin}
create tabchannel /f
call /f TABCREATE X 10 0 1
call /f TABREAD c.tab
call /f TABREAD missing.tab
create tabchannel /g
call /g TABSAVE g.tab
call /g TABREAD c.tab
call /c TABSAVE
