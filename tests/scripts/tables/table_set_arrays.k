// korvale
// SET of a table field by its entries (name) and by its entry array
// (&name), and the reports for tables without entries. Expected by hand:
// "=i,1" over 4 divisions gives /a the entries 0 1 2 3 4; a copy into a
// table of 2 divisions takes the first 3; a shared array follows later
// changes of its source, a copied one keeps the entries of the moment.
create table /a
call /a TABCREATE 4 0 1
setfield /a table =i,1
create table /b
call /b TABCREATE 2 0 1
setfield /b table ==,5
setfield /b table /a/table
echo copy {getfield /b table->table[0]} {getfield /b table->table[1]} {getfield /b table->table[2]} {getfield /b table->xdivs}
create table /c
call /c TABCREATE 2 0 1
setfield /c &table &/a/table
setfield /a table->table[3] 7
echo shared {getfield /c table->xdivs} {getfield /c table->table[3]}
create table /d
call /d TABCREATE 1 0 1
setfield /d &table /a/table
setfield /a table->table[3] 8
echo arraycopy {getfield /d table->xdivs} {getfield /d table->table[3]} {getfield /a table->table[3]}
create table /e
setfield /e table /a/table
setfield /a table /e/table
setfield /a &table /e/table
echo done
