// korvale
// A diskio element read back from a dump is made again with its file,
// opened as it was, so the model runs: an FMT1 file written for 2 steps
// (a header of 96 + 12 bytes for one column and 2 frames of 4 bytes: 116
// bytes) is written anew after the undump, 3 frames of the compartment's
// Vm, 0.25 (120 bytes). The variable the diskio made for its column is
// dumped too; its type and size cannot be set on a file open for writing.
addtask Simulate /##[CLASS=output] -action PROCESS
create neutral /lc
create compartment /lc/c
setfield /lc/c initVm 0.25
create diskio /lc/d -filename undumped.fmt -accessmode w
addmsg /lc/c /lc/d SAVE Vm
reset
step 2
simdump file_dump.k -path /lc -path /lc/##
delete /lc
reclaim
sh "wc -c < undumped.fmt"
include file_dump
reset
step 3
delete /lc
reclaim
sh "wc -c < undumped.fmt"
sh "od -A d -t f4 -j 108 undumped.fmt"
