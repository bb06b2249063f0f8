// The job commands over an empty table and their refusals. In batch mode
// without a terminal nothing adds a job, so the table starts empty: showjobs
// prints the header, "----- none ----" and "cpu SLEEPING". A function that
// cannot be called as a job (Simulate, which takes a task) and an unknown
// name are both refused with "<command> unable to add job <name>". setpriority of a slot at or above
// the slots in use (7, and -1) prints "no such job [n]". The keyboard reader
// iofunc is a job: added with priority 3 it takes slot 0; setpriority prints
// the old and the new priority; priority 0 makes the cpu ACTIVE; deleting it
// empties the table again.
showjobs
addjob Simulate
addjob no_such_function 2
setpriority 7 1
setpriority -1 1
deletejob 5
addjob iofunc 3
showjobs
setpriority 0 0
showjobs
deletejob 0
showjobs
