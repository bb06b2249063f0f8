// korvale
// A schedule slot freed by deletetasks and refused to an unknown task
// function keeps nothing of its former Simulate task: adding a Simulate task
// there again builds it afresh. The unknown function is reported, takes no
// slot, and the working schedule holds the one task whose list has /a.
create passive_buffer /a
addtask Simulate /a -action RESET
deletetasks
addtask NoSuchTask /a -action RESET
addtask Simulate /a -action RESET
resched
showsched
