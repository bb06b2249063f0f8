// korvale
// Handlers that delete and then free (reclaim, deleteall -force) while the
// kernel is still walking: the step's lists, the reset walk and the delete
// walk go on over what is left, and the freeing waits until the walk ends.
// Every script action counts its calls, so each line follows by hand from
// the walk order (the tree's pre-order: /a, /b, /c):
// - step 3 with /a deleting /b in its PROCESS: /b, deleted before its turn,
//   never runs; /c runs in each of the 3 steps.
// - reset with /a deleting /b (and its child) in its RESET: /b is never
//   reset, and a second reset resets /c once.
// - delete /p, whose first child frees in its DELETE: the DELETE of the
//   second child and of /p still run, children first (1 and 1).
// - deleteall -force in a PROCESS, a RESET and a DELETE: each time the tree
//   is the start-up tree afterwards (/a gone, /proto there) and new elements
//   step as usual (2 steps of /d: 2 calls).
// - after deleteall -force typed at the top level the working schedule is
//   empty until the next reset, which addaction says for each of /a, /b, /c
//   (after one run by a handler, the freeing of the old tree marks the
//   lists to be built again before the next step, and nothing waits).
// - resched in a PROCESS: the step's lists stay until it ends, so /c runs
//   in all 3 steps; reset in a PROCESS sets the break flag, so step 3 ends
//   after its first step and /c runs once.
int nb = 0
int nc = 0
int nd = 0
int np = 0
function count_b
  nb = nb + 1
end
function count_c
  nc = nc + 1
end
function count_d
  nd = nd + 1
end
function count_p
  np = np + 1
end
function free_b
  if ({exists /b})
    delete /b
  end
  reclaim
end
function clean_all
  deleteall -force
end
function reschedule
  resched
  reclaim
end
function resetting
  reset
  reclaim
end

function three(first, second)
  str first, second
  create neutral /a
  create neutral /b
  create neutral /b/x
  create neutral /c
  addaction /a {first} {second}
  addaction /b {first} count_b
  addaction /c {first} count_c
end

addtask Simulate /##[] -action PROCESS

three PROCESS free_b
reset
step 3
echo step: {nb} {nc} {exists /b} {exists /b/x}
delete /a
delete /c

nb = 0
nc = 0
three RESET free_b
reset
echo reset: {nb} {exists /b}
nc = 0
reset
echo reset again: {nc}
delete /a
delete /c

create neutral /p
create neutral /p/first
create neutral /p/second
addaction /p/first DELETE free_b
addaction /p/second DELETE count_p
addaction /p DELETE count_p
delete /p
echo delete: {np} {exists /p}

function after_clean
  create neutral /d
  addaction /d PROCESS count_d
  nd = 0
  reset
  step 2
  echo after {argv 1} {exists /a} {exists /proto} {nd}
end

three PROCESS clean_all
reset
step 3
after_clean PROCESS

three RESET clean_all
reset
after_clean RESET

create neutral /q
create neutral /q/a
addaction /q/a DELETE clean_all
delete /q
after_clean DELETE

deleteall -force
nc = 0
three PROCESS reschedule
reset
step 3
echo resched: {nc}
deleteall -force
nc = 0
three PROCESS resetting
reset
step 3
echo reset in step: {nc}
