// korvale
// script_out runs its command once per step of its clock. A command that
// sets its own element's command takes effect on the next step. One that
// was never set does nothing. A copy keeps its own command when the
// original's is set again. Expected lines follow from the commands below.
setclock 0 1
create script_out /quiet
create script_out /so
setfield /so command "echo tick 7"
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 2
function flip
  echo flip
  setfield /so command "echo tock"
end
setfield /so command flip
step 3
echo {getfield /so argc}
copy /so /so2
setfield /so command "echo one"
reset
step 1
