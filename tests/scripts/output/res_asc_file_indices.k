// korvale
// A res_asc_file keeps the last line it wrote and a scratch row, nvalues
// values each: with two SAVE messages, last_values[0] to [3] are read and
// [4] lies past them.
create neutral /s
addfield /s v
setfield /s v 1
create res_asc_file /o
setfield /o filename ra.txt
addmsg /s /o SAVE v
addmsg /s /o SAVE v
reset
step 1
echo {getfield /o nvalues}
getfield /o last_values[3]
getfield /o last_values[4]
