// korvale
// Gate-table commands on rates of the form (P1 + P2 V)/(P3 + exp((V + P4)/P5)),
// values worked by hand: P5 = 1e30 makes the exponential 1, so
// (c, 0, 0, 0, 1e30) is the constant c and (0, 1, 0, 0, 1e30) is V.
// setuptau with tau 2 ms, m_inf 0.25: A = 0.25/0.002 = 125, B = 500; on a
// tabgate the second table is beta = 500 - 125 = 375. A sigmoid m_inf of
// midpoint -40 mV has CALC_MINF 0.5 there.
create tabchannel /c
setuptau /c X 0.002 0 0 0 1e30  0.25 0 0 0 1e30 -size 100
echo tau {getfield /c X_A->table[50]} {getfield /c X_B->table[50]} {getfield /c X_A->xdivs}
setuptau /c Y 0.002 0 0 0 1e30  1 0 1 0.04 -0.005
echo sigmoid {call /c CALC_MINF Y -0.04}
create tabgate /g
setuptau /g X 0.002 0 0 0 1e30  0.25 0 0 0 1e30 -size 10 -range 0 1
echo gate {getfield /g alpha->table[3]} {getfield /g beta->table[3]} {getfield /g alpha_alloced}
// setupalpha with a vanishing denominator at the first entry (C = -1,
// D = 0.1 at V = -0.1): the limit -P2 P5/P3 = -(-1e4)(-0.01)/(-1) = 100,
// the value the rate tends to next to it.
setupalpha /c Z -1000 -1e4 -1 0.1 -0.01  0 0 0 0 1e30 -size 100
echo limit {getfield /c Z_A->table[0]} {getfield /c Z_A->table[1]}
// tweakalpha: B = alpha + beta = 2 + 3
call /c TABCREATE X 4 0 1
setfield /c X_A ==,2
setfield /c X_B ==,3
tweakalpha /c X
echo tweakalpha {getfield /c X_A->table[2]} {getfield /c X_B->table[2]}
// tweaktau: tau 4 ms, m_inf 0.5 gives A 125, B 250; tau 0 is taken as
// 1e-6 in single precision: A = 0.5/1e-6, B = 1/1e-6 = 1000000.0025
setfield /c X_A ==,0.004
setfield /c X_B ==,0.5
setfield /c X_A->table[4] 0
tweaktau /c X
echo tweaktau {getfield /c X_A->table[1]} {getfield /c X_B->table[1]} {getfield /c X_B->table[4]}
// tables of different sizes are refused
create table /big
call /big TABCREATE 8 0 1
setfield /c &&X_B &/big/table
tweakalpha /c X
tweaktau /c Q
tweakalpha /g X
create neutral /n
tweakalpha /n X
// setupgate samples entry i at min + i dx, as lookups read it
create table /t
setupgate /t any 0 1 0 0 1e30 -size 10 -range 0 1
echo setupgate {getfield /t table->table[0]} {getfield /t table->table[3]} {getfield /t table->table[10]} {getfield /t alloced}
setupgate /g beta 7 0 0 0 1e30 -size 10 -range 0 1
echo beta {getfield /g beta->table[10]}
setupgate /t any 0 1 0 0 1e30 -size 9
setupgate /t any 0 1 0 0 1e30 -range 1 0
setupgate /c X 0 1 0 0 1e30
setupgate /g x 0 1 0 0 1e30
setupgate /n x 0 1 0 0 1e30
// a size no table can take is reported as typed
setupalpha /c X 1 0 0 0 1e30 1 0 0 0 1e30 -size 2000000000
setuptau /c X 1 0 0 0 1e30 1 0 0 0 1e30 -size -5
