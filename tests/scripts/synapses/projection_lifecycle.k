// korvale
// A projection's connection records stay sound while elements come and go:
// deleting an element the projection does not reach, and copying the
// projection and deleting its copy, leave /p delivering to /t. A graded
// buffer in state 1 gives /p an event of magnitude 1 each step, so after 3
// steps /t's activation is 3. Deleting the target and then the projection
// itself, stepping after each, touches nothing that is gone.
setclock 0 1
addtask Simulate /##[CLASS=buffer] -action PROCESS
addtask Simulate /##[CLASS=projection] -action PROCESS
create graded /g
setfield /g state 1
create axon /p
addmsg /g /p BUFFER name
create tabgate /t
connect /p to /t with defsynapse
create neutral /unrelated
delete /unrelated
reclaim
copy /p /p2
delete /p2
reclaim
reset
step 3
echo {getfield /t activation}
delete /t
reclaim
step 2
delete /p
reclaim
step 1
echo done
