// korvale
// asc_file lines: the time, then one field per SAVE message, each printed
// with float_format and followed by one blank. Expected lines are written
// out by hand from the values set here (1.5 and 2 from /src, dt 0.1):
// time 0, 0.1, 0.2 with "%g"; "%.3f" gives three decimals everywhere; with
// notime the time field is left out; without SAVE messages a line is the
// time alone (or empty with notime). A file without filename takes the
// element's name.
setclock 0 0.1
create neutral /src
setfield /src x 1.5 y 2
create asc_file /plain
setfield /plain filename plain.txt
create asc_file /fixed
setfield /fixed filename fixed.txt float_format "%.3f"
create asc_file /bare
setfield /bare filename bare.txt notime 1
create asc_file /empty
setfield /empty filename empty.txt
create asc_file /emptynotime
setfield /emptynotime filename emptynotime.txt notime 1
create asc_file /unnamed
str f
foreach f (/plain /fixed /bare /unnamed)
  addmsg /src {f} SAVE x
  addmsg /src {f} SAVE y
end
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 3
echo plain
sh cat -A plain.txt
echo fixed
sh cat -A fixed.txt
echo bare
sh cat -A bare.txt
echo empty
sh cat -A empty.txt
echo emptynotime
sh cat -A emptynotime.txt
echo unnamed
sh cat -A unnamed
// A second reset truncates; append keeps what is there.
setfield /plain append 1
reset
step 1
echo plain appended
sh cat -A plain.txt
setfield /fixed append 0
reset
step 1
echo fixed truncated
sh cat -A fixed.txt
