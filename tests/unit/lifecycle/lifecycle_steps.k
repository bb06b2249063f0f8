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
echo LIFECYCLE-DONE
