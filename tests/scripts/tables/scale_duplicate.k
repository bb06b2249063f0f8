// korvale
// scaletabchan and duplicatetable on a copied channel, and TABDELETE of
// shared tables. Gate X over 0..2 in 8 divisions (dx 0.25) holds
// alpha_i = i and beta_i = 2 i, so A_i = i and B_i = 3 i. By hand:
// doubling beta (mode b, sy 2) gives B_i = i + 4 i = 5 i; shifting alpha
// by ox 1.25 = 5 dx (mode a) gives A_i = alpha_(i-5) (0 for i <= 5) and
// B_i = A_i + 4 i; stretching by sx 2 gives alpha_i = trunc(i/2).
create tabchannel /c
call /c TABCREATE X 8 0 2
setfield /c X_A =i,1
setfield /c X_B =i,3
copy /c /c2
echo shared {getfield /c2 X_B->table[8]}
duplicatetable /c2 X
scaletabchan /c2 X b 1 2 0 0
echo beta x2 {getfield /c2 X_B->table[8]} original {getfield /c X_B->table[8]}
scaletabchan /c2 X a 1 1 1.25 0
echo shifted {getfield /c2 X_A->table[5]} {getfield /c2 X_A->table[6]} {getfield /c2 X_A->table[8]} {getfield /c2 X_B->table[8]}
copy /c /c3
scaletabchan /c3 X alpha 2 1 0 0 -duplicate
echo stretched {getfield /c3 X_A->table[5]} {getfield /c3 X_A->table[7]} original {getfield /c X_A->table[5]}
scaletabchan /c3 X xyz 2 1 0 0
echo unchanged {getfield /c3 X_A->table[7]}
scaletabchan /c3 X a 0 1 0 0
scaletabchan /c3 Q a 1 1 0 0
duplicatetable /c3 Q
// identity in m_inf and tau modes keeps the tables (single precision)
scaletabchan /c3 X m 1 1 0 0
scaletabchan /c3 X t 1 1 0 0
echo identity {getfield /c3 X_A->table[6]} {getfield /c3 X_B->table[6]}
// TABDELETE on the original: the copy that shares its tables keeps them
copy /c /c4
call /c TABDELETE
echo deleted {getfield /c X_alloced} copy {getfield /c4 X_B->table[8]}
delete /c4
call /c TABCREATE X 8 0 2
echo new {getfield /c X_A->xdivs}
// a table element's second word is not read
create table /t
call /t TABCREATE 4 0 1
copy /t /t2
duplicatetable /t2 whatever
setfield /t2 table->table[2] 9
echo table {getfield /t table->table[2]} {getfield /t2 table->table[2]}
