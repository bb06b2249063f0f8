// korvale
// An asc_file left open (append 1, leave_open 1) is dumped with its open
// flag set; read back into an empty simulator the flag names no stream, so
// the next write opens the file again and appends to it. Two steps of dt 1
// before and two after write the lines "0 0.5" and "1 0.5" twice.
setclock 0 1
addtask Simulate /##[CLASS=output] -action PROCESS
// The source is not stepped: its Vm stays at initVm from reset on.
create compartment /src
setfield /src initVm 0.5
create asc_file /out
setfield /out filename undumped.txt append 1 leave_open 1
addmsg /src /out SAVE Vm
reset
step 2
echo {getfield /out is_open}
simdump model_dump.k -all
deleteall -force
include model_dump
reset
step 2
delete /out
reclaim
sh cat undumped.txt
