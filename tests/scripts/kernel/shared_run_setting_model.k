// korvale
// The model of shared_run_setting.k: a few compartments stepped once.
create compartment /c[0]
copy /c[0] /c[1] -repeat 3
addtask Simulate /c[] -action PROCESS
reset
step 3
echo ran
