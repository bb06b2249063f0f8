// korvale
// Copying onto an existing element warns "overwriting an existing element";
// the 21st warning of a statement passes the limit (20). The copy that
// gives it is finished whole (its texts, tables, files, event buffers and
// solvers its own or properly shared, the replaced element deleted) before
// the return to the top level abandons the rest of the statement.
// Counts, by hand: `copy /src /p/c` first makes /p/c, then /p/c/src, and
// from the third on replaces /p/c/src, warning; copies 3 to 22 give
// warnings 1 to 20 and copy 23 (i = 22) the one past the limit. So a loop
// of 30 stops with i = 22, and an action that copies once a step and then
// counts has counted 22 copies when its 23rd abandons the run. Held inside
// a deletion, the return waits for the deletion's end: a DELETE action
// makes all its 30 copies. Each copy reads back its source's values (the
// text "two words", table entry 2 = 7, event 1 at time 1 with magnitude
// 10); its text stays when the source's changes. Deleting a compartment of
// the solved source cell, resetting and stepping, and deleting everything
// touch nothing freed and leak nothing (the sanitizers see to that).
setclock 0 1
function parts(path)
  create neutral {path}
  create text {path}/txt
  setfield {path}/txt str "two words"
  create table {path}/tab
  call {path}/tab TABCREATE 4 0 1
  setfield {path}/tab table->table[2] 7
  create passive_buffer {path}/buf
  str t
  foreach t (graded linear sigmoid spike)
    create {t} {path}/{t}
  end
  int n = {putevent {path}/buf 1 10 3 30}
  create asc_file {path}/out
  setfield {path}/out filename {substring {path} 1}.txt leave_open 1
  addmsg {path}/tab {path}/out SAVE output
  create gsolve {path}/g
  create neutral {path}/cell
  create compartment {path}/cell/soma
  create compartment {path}/cell/d
  addmsg {path}/cell/soma {path}/cell/d AXIAL previous_state
  addmsg {path}/cell/d {path}/cell/soma RAXIAL Ra previous_state
  create hsolve {path}/cell/solve
  setfield {path}/cell/solve path {path}/cell/##[TYPE=compartment] chanmode 0
  call {path}/cell/solve SETUP
end
function show(path)
  echo {path} {getfield {path}/txt str} {getfield {path}/tab table->table[2]} \
       {getfield {path}/buf event[1].time} {getfield {path}/buf event[1].magnitude}
end
parts /src
create neutral /p
reset
step 2
int i
int made = 0
for (i = 0; i < 30; i = i + 1)
  copy /src /p/c
end
echo loop stopped at {i}
show /p/c

// From a PROCESS action during a run of 50 steps.
function copy_in_step
  copy /src /p/s
  made = made + 1
end
create compartment /act
addaction /act PROCESS copy_in_step
addtask Simulate /act -action PROCESS
clearerrors
reset
step 50
echo copies made in the run {made}
show /p/s

// From a DELETE action: the deletion is one change, finished whole.
function copy_in_delete
  for (i = 0; i < 30; i = i + 1)
    copy /src /p/d
    made = made + 1
  end
end
made = 0
deleteaction /act PROCESS
create neutral /doomed
addaction /doomed DELETE copy_in_delete
clearerrors
delete /doomed
echo copies made in the deletion {made} {exists /doomed}
show /p/d

setfield /src/txt str "changed"
show /p/c
delete /src/cell/d
reset
step 2
delete /src
reclaim
show /p/s
delete /p
reclaim
reset
step 1

// A script action that a copy or a deletion runs may itself return to the
// top level (abort): the action counts as failed, so the copy is abandoned
// whole (none of it shares its source's text) and the deletion finishes,
// and then the return is taken.
function stop
  abort
end
create neutral /q
create text /q/txt
setfield /q/txt str "kept"
addaction /q COPY stop
copy /q /q2
echo after abort in COPY {exists /q2} {getfield /q/txt str}
deleteaction /q COPY
addaction /q DELETE stop
delete /q
reclaim
echo after abort in DELETE {exists /q}
echo done
