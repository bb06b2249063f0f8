// korvale
// Tasks: addtask needs a task function; a Simulate task needs "-action" and
// is reported at addtask and at every rebuild, and stays out of the working
// schedule; an unknown function is refused. Only tasks whose list holds an
// element run: a passive buffer answers RESET, a neutral element answers
// nothing. showsched prints a blank line, the title, a blank line, the
// numbered tasks with each word followed by a tab, and a closing blank line.
create passive_buffer /b
create neutral /n
addtask
addtask Simulate /b
addtask NoSuchTask /b -action RESET
addtask Simulate /b -action RESET
addtask Simulate /n -action PROCESS
resched
showsched
deletetasks
showsched
