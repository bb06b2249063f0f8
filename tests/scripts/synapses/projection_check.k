// korvale
// CHECK of projections: an axon without a buffer, one whose BUFFER message
// comes from an element that is not a buffer, a defsynapse record with a
// negative weight and delay (the warning, then the error), and a projection
// faster than its target. The messages are the handlers' own texts; a
// record whose target was deleted is gone from the list, so stepping after
// the deletion touches nothing (the activation of the surviving target
// grows by 1 per step from the graded buffer's events of magnitude 1).
setclock 0 1
addtask Simulate /##[CLASS=buffer] -action PROCESS
addtask Simulate /##[CLASS=projection] -action PROCESS
create axon /a
create tabgate /s
connect /a to /s with defsynapse
setconn /a:0 weight -1 delay -1
check
delete /a
create tabgate /t
create axonlink /c
addmsg /t /c BUFFER name
create axon /d
addmsg /t /d BUFFER name
check
delete /c
delete /d
create axonlink /l
setclock 2 2
useclock /s 2
connect /l to /s with defsynapse
create tabgate /u
connect /l to /u
check
create graded /g
setfield /g state 1
addmsg /g /l BUFFER name
delete /u
setfield /s activation 0
reset
step 3
echo {getfield /s activation}
