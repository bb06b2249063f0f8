// korvale
// A subtree being deleted is freed whole when its deletion ends, so while
// it is deleted nothing may be made, moved, renamed, connected or deleted
// in it, nor be copied or moved out of it: a DELETE action that tries is
// refused with an error naming the element, and nothing it asked for is
// left behind, in the path table or in a projection's connections.
// deleteall -force marks the whole tree: every such change is refused.
// An ordinary delete marks only its subtree: a DELETE action there may
// still make elements elsewhere, and they stay.
setclock 0 1
function tamper
  move /b /c
  move /b /other
  create neutral /new
  copy /net /a/net2
  copy /net /net3
  addmsg /net/g /net/p BUFFER name
  delete /b
end
create neutral /a
create neutral /b
create neutral /other
create neutral /net
create graded /net/g
create axon /net/p
create tabgate /net/t
connect /net/p to /net/t with defsynapse
create text /net/txt
setfield /net/txt str "some words"
addaction /a DELETE tamper
deleteall -force
echo after deleteall {exists /c} {exists /other/b} {exists /new} {exists /a/net2} {exists /net3} \
     {exists /b} {exists /net}

// The model is built again in the fresh tree and runs: a graded buffer in
// state 1 gives the projection one event a step, so after 3 steps the
// gate's activation is 3.
addtask Simulate /##[CLASS=buffer] -action PROCESS
addtask Simulate /##[CLASS=projection] -action PROCESS
create graded /g
setfield /g state 1
create axon /p
addmsg /g /p BUFFER name
create tabgate /t
connect /p to /t with defsynapse
reset
step 3
echo activation {getfield /t activation}

function keep
  create neutral here
  copy . /kept
  move . /kept
  create neutral /made
  setfield /made x 2
end
create neutral /x
create neutral /x/y
addaction /x/y DELETE keep
delete /x
reclaim
echo after delete {exists /x} {exists /kept} {exists /made} {getfield /made x}
deleteall -force
echo done
