// korvale
// check rebuilds the schedule and reports an element listed twice for one
// action (numbering the second task) and, as a warning, an element that
// answers a scheduled action but is in no list. A disabled (blocked) element
// is in no list and is not reported; a task over it alone does not run.
create passive_buffer /b
create passive_buffer /c
addtask Simulate /b -action RESET
addtask Simulate /b -action RESET
check
disable /c
addtask Simulate /c -action RESET
check
showsched
