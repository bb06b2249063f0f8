// The life of one element of the type T, run by the real program: the test
// writes, before these lines, T, the commands that create the element at a
// path and make it work (function make_element), the commands that give it
// the messages its type takes (function connect_inputs, reading E) and
// skip_<step> = 1 for each step a known fault keeps it from running. Each
// check that fails prints a line starting "LIFECYCLE-FAIL"; the last line
// is "LIFECYCLE-DONE". The element is E, under /lc, beside a compartment
// /lc/soma and a source /lc/src whose x, y and z are 1, 2 and 3.

function snapshot(path)
  str s = ""
  str f
  str v
  foreach f ({getfieldnames {path}})
    if ({exists {path} {f}})
      v = {getfield {path} {f}}
      // A zero may come back from a file without its sign.
      if ({strcmp {v} "-0"} == 0)
        v = "0"
      end
      s = s @ " " @ {f} @ "=" @ {v}
    end
  end
  return {s}
end

function check(what, path, before)
  str now = {snapshot {path}}
  if ({strcmp {before} {now}} != 0)
    echo "LIFECYCLE-FAIL " {T} {what} ": fields of " {path} " changed"
    echo "  before:" {before}
    echo "  after: " {now}
  end
end

function need(what, path)
  if (!{exists {path}})
    echo "LIFECYCLE-FAIL " {T} {what} ": " {path} " is missing"
  end
end

function gone(what, path)
  if ({exists {path}})
    echo "LIFECYCLE-FAIL " {T} {what} ": " {path} " is still there"
  end
end

str before

create neutral /lc
create compartment /lc/soma
create neutral /lc/src
setfield /lc/src x 1 y 2 z 3
create neutral /lc/other
// The element goes beside the compartment, or, for a widget or gadget that
// must live in one, into a form, a draw or a graph.
function place(parent)
  P = parent
  E = parent @ "/obj"
  make_element {E}
end
place /lc/soma
if (!{exists {E}})
  create xform /lc/form
  if ({exists /lc/form})
    place /lc/form
  end
end
if (!{exists {E}} && {exists /lc/form})
  create xdraw /lc/form/draw
  place /lc/form/draw
end
if (!{exists {E}} && {exists /lc/form})
  create xgraph /lc/form/graph
  place /lc/form/graph
end
// Parts of a data file.
if (!{exists {E}})
  create diskio /lc/file -filename lc.nc -fileformat netcdf -accessmode w
  place /lc/file
end
if (!{exists {E}} && {exists /lc/file})
  create variable /lc/file/var -datatype float64
  place /lc/file/var
end
if (!{exists {E}})
  // A type that cannot stand alone with these options: its refusal must
  // still leave nothing behind.
  reclaim
  step 1
  echo "LIFECYCLE-NOTCREATED " {T}
  echo LIFECYCLE-DONE
  quit
end
connect_inputs

reset
step 3

if (!skip_copy)
  before = {snapshot {E}}
  copy {E} {P}/objcopy
  check copy {E} {before}
  if ({exists {P}/objcopy})
    delete {P}/objcopy
    reclaim
    gone "delete copy" {P}/objcopy
  end
  check "delete copy" {E} {before}
  step 2
end

// Copies onto an existing element, past the limit of 20 warnings: the
// third copy onto {P}/objover and every later one replaces {P}/objover/obj
// with a warning, and the 23rd copy gives the 21st, which returns to the
// top level and abandons the statement once that copy is whole. The same
// from a PROCESS action during a run, and from a DELETE action, where the
// return waits for the end of the deletion. Each is its own statement, so
// that the checks after it run.
int i
int copying = 0
function overwrite(dst)
  for (i = 0; i < 25; i = i + 1)
    copy {E} {dst}
  end
end
function overwrite_in_step
  if (copying)
    copy {E} {P}/objstep
  end
end
function overwrite_in_delete
  overwrite {P}/objdel
end
// A type that refuses to be copied leaves nothing to delete.
function overwritten(what, path)
  step 2
  if ({exists {path}})
    delete {path}
    reclaim
    gone {what} {path}
  end
  step 1
end
if (!skip_overwrite)
  before = {snapshot {E}}
  create compartment /lc/actor
  addaction /lc/actor PROCESS overwrite_in_step
  addtask Simulate /lc/actor -action PROCESS
  create neutral /lc/doomed
  addaction /lc/doomed DELETE overwrite_in_delete
  clearerrors
end
if (!skip_overwrite)
  overwrite {P}/objover
end
if (!skip_overwrite)
  check "overwrite" {E} {before}
  overwritten "overwrite" {P}/objover
  clearerrors
  copying = 1
end
if (!skip_overwrite)
  step 50
end
copying = 0
if (!skip_overwrite)
  overwritten "overwrite in PROCESS" {P}/objstep
  delete /lc/actor
  reclaim
  before = {snapshot {E}}
  clearerrors
end
if (!skip_overwrite)
  delete /lc/doomed
end
if (!skip_overwrite)
  check "overwrite in DELETE" {E} {before}
  gone "delete with DELETE action" /lc/doomed
  overwritten "overwrite in DELETE" {P}/objdel
end

if (!skip_copytree)
  before = {snapshot {E}}
  copy /lc /lc2
  check "copy tree" {E} {before}
  step 1
  delete /lc2
  reclaim
  gone "delete tree copy" /lc2
  step 1
end

if (!skip_move)
  before = {snapshot {E}}
  move {E} {P}/moved
  move {P}/moved {E}
  check "rename" {E} {before}
  step 1
  // Into another parent and back: refused for a widget that must stay in
  // its form or draw, carried out for every other element.
  before = {snapshot {E}}
  move {E} /lc/other
  if ({exists /lc/other/obj})
    move /lc/other/obj {P}
  end
  need move {E}
  check "move" {E} {before}
  step 1
end

if (!skip_saverestore)
  before = {snapshot {E}}
  save {E} lc.save
  restore lc.save
  check "save and restore" {E} {before}
  step 1
end

// An include is read where it stands, so it stays outside any block.
if (!skip_dump)
  simdump lc_dump.k -path /lc -path /lc/##
  delete /lc
  reclaim
else
  openfile lc_dump.k w
  closefile lc_dump.k
end
include lc_dump
need undump {E}
reset
step 2

delete {E}
reclaim
gone "delete" {E}
step 1
delete /lc
reclaim
step 1

// deleteall -force frees the whole tree: a DELETE action that copies the
// element (onto an existing element too), moves it or makes an element
// then is refused, and nothing it asked for stays in the path table.
include lc_dump
function change_in_deleteall
  copy {E} {P}/objall
  copy {E} {P}
  copy {E} /lc/objall
  move {E} /lc/movedall
  create neutral /lc/madeall
end
create neutral /zz
addaction /zz DELETE change_in_deleteall
clearerrors
deleteall -force
gone deleteall /lc/objall
gone deleteall /lc/movedall
gone deleteall /lc/madeall
gone deleteall {E}
step 1
echo LIFECYCLE-DONE
