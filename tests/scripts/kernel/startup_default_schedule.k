// korvale
// The shipped start-up file's schedule for a cell with one object of each
// kind. Expected from the file's own rule (an element runs in the first task
// whose class it has; each task leaves out the classes before it; a task
// with no element is not in the working schedule): INIT first (compartment
// answers INIT), then ghk (device and channel: the device task), vdep_gate
// (gate), hh_channel and vdep_channel (channel), unit (segment only),
// compartment (membrane), Ca_concen (concentration). No buffer, projection
// or other element answers PROCESS, so those tasks are left out.
create compartment /cell
create hh_channel /cell/hh
create vdep_channel /cell/k
create vdep_gate /cell/k/n
create Ca_concen /cell/ca
create unit /u
create ghk /cell/ghk
silent 2
reset
silent 0
showsched
