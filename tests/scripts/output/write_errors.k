// korvale
// A file that cannot take what is written (/dev/full answers every write
// with "no space left on device") is reported once per element; the element
// then writes nothing until the next RESET, which tries again (one more
// report). Closed each step (disk_out, asc_file) the failure shows at the
// close; kept open (a second asc_file) it shows when the stream's buffer is
// written, at the latest at DELETE.
setclock 0 1
create neutral /src
setfield /src x 2
create disk_out /d
setfield /d filename /dev/full
addmsg /src /d SAVE x
create asc_file /a
setfield /a filename /dev/full
addmsg /src /a SAVE x
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 5
echo second run
reset
step 5
delete /d
delete /a
echo kept open
create asc_file /k
setfield /k filename /dev/full leave_open 1
addmsg /src /k SAVE x
reset
step 5
delete /k
echo done
