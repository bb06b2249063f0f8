// korvale
// A copy of an open file object starts closed with its own file name and
// format: renaming and reformatting the copy leaves the original alone, and
// both write their own files in the next run. Values by hand: /src x = 0.25,
// dt 1, two steps.
setclock 0 1
create neutral /src
setfield /src x 0.25
create asc_file /orig
setfield /orig filename orig.txt leave_open 1
addmsg /src /orig SAVE x
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 1
echo {getfield /orig is_open}
copy /orig /dup
echo {getfield /dup is_open} {getfield /dup filename}
setfield /dup filename dup.txt float_format "%.2f"
echo {getfield /orig filename} {getfield /orig float_format}
addmsg /src /dup SAVE x
reset
step 2
delete /orig
delete /dup
sh cat -A orig.txt
sh cat -A dup.txt
