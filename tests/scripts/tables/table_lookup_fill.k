// korvale
// Table creation, the SET grammar, lookups in each calc mode and the fills.
// Expected numbers by hand: "=i,0.125" gives entry i the value i/8, so a
// linear lookup at x is x itself and a stepwise one the entry at or below x;
// setting table->oy to 7 shifts every entry by 7 and makes a FIXED lookup 7;
// the B-spline of an impulse 6 at entry 5 gives 1, 4, 1 (weights 1/6, 2/3,
// 1/6); "=*,2" doubles entries; "=e,/src/table" gives exp of the source.
create table /t
call /t TABCREATE 8 0 1
setfield /t table =i,0.125
showfield /t table
echo lin {getfield /t table->dx} {getfield /t table->invdx}
addtask Simulate /t -action PROCESS
reset
setfield /t input 0.35
step
echo lin0.35 {getfield /t output}
setfield /t table->calc_mode {NO_INTERP}
step
echo no0.35 {getfield /t output}
setfield /t table->calc_mode {FIXED} table->oy 7
step
echo fixed {getfield /t output}
echo shifted {getfield /t table->table[8]}
setfield /t table->calc_mode 3
step
echo mode3 {getfield /t output}
setfield /t table->oy 0
setfield /t table->calc_mode {LIN_INTERP}
// element-wise operations with numbers
setfield /t table =*,2
echo doubled {getfield /t table->table[8]}
setfield /t table =+,1
echo plus {getfield /t table->table[0]} {getfield /t table->table[5]}
setfield /t table =*
setfield /t &table =*,2
setfield /t nosuch 1
// B-spline of an impulse
setfield /t table ==,0
setfield /t table->table[4] 6
call /t TABFILL 8 {B_SPLINE_FILL}
echo spline {getfield /t table->table[2]} {getfield /t table->table[3]} {getfield /t table->table[4]} {getfield /t table->table[5]} {getfield /t table->table[6]}
call /t TABFILL 2 {LINEAR_FILL}
call /t TABFILL 20 {C_SPLINE_FILL}
echo xdivs {getfield /t table->xdivs}
// operations with another table, copy and sharing
create table /src
call /src TABCREATE 4 0 1
setfield /src table =i,1
setfield /t table =e,/src/table
echo exp {getfield /t table->table[2]} {getfield /t table->table[6]}
echo count {getfield /t table->xdivs}
setfield /t table =L,/src/table
echo log10 {getfield /t table->table[0]} {getfield /t table->table[4]}
setfield /t table =f,/src/table
echo resampled {getfield /t table->table[2]} {getfield /t table->table[8]}
create table /u
setfield /u &&table &/src/table
setfield /src table->table[1] 9
echo shared {getfield /u table->table[1]}
setfield /u &&table /src/table
setfield /src table->table[1] 1
echo copied {getfield /u table->table[1]}
setfield /u &&table &/nowhere/table
setfield /u table /t/input
