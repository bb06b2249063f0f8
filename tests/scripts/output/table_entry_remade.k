// korvale
// asc_file and res_asc_file fed from a table's entries follow the table when
// TABCREATE makes it anew between steps, larger or smaller. Expected lines
// are written by hand from the entries set here (dt 1, times 0..3) and /src's
// x of 1.5, which is read the plain way: an entry the smaller table no longer
// has is written as 0, keeping its column.
setclock 0 1
create neutral /src
setfield /src x 1.5
create table /tab
call /tab TABCREATE 9 0 1
setfield /tab table->table[3] 3.5 table->table[5] 5.5
create asc_file /out
setfield /out filename out.txt
create res_asc_file /res
setfield /res filename res.txt time_res 0 value_res 0
str f
foreach f (/out /res)
  addmsg /tab {f} SAVE table->table[3]
  addmsg /src {f} SAVE x
  addmsg /tab {f} SAVE table->table[5]
end
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 1
// larger, new entries
call /tab TABCREATE 100 0 1
setfield /tab table->table[3] 30 table->table[5] 50
step 1
// smaller: entries 0..4 only
call /tab TABCREATE 4 0 1
setfield /tab table->table[3] -3
step 1
// larger again
call /tab TABCREATE 200 0 1
setfield /tab table->table[3] 0.25 table->table[5] 0.125
step 1
echo out
sh cat -A out.txt
echo res
sh cat -A res.txt
