// The life of one element of the type T, run by the real program: the test
// writes, before these lines, T, the command that creates the element
// (function make_element), the commands that give it the messages its type
// takes (function connect_inputs) and skip_<step> = 1 for each step a known fault
// keeps it from running. Each check that fails prints a line starting
// "LIFECYCLE-FAIL"; the last line is "LIFECYCLE-DONE". The element is
// /lc/soma/obj, beside a compartment and a source /lc/src whose x, y and z
// are 1, 2 and 3.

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
make_element
if (!{exists /lc/soma/obj})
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
  before = {snapshot /lc/soma/obj}
  copy /lc/soma/obj /lc/soma/objcopy
  check copy /lc/soma/obj {before}
  if ({exists /lc/soma/objcopy})
    delete /lc/soma/objcopy
    reclaim
    gone "delete copy" /lc/soma/objcopy
  end
  check "delete copy" /lc/soma/obj {before}
  step 2
end

if (!skip_copytree)
  before = {snapshot /lc/soma/obj}
  copy /lc /lc2
  check "copy tree" /lc/soma/obj {before}
  step 1
  delete /lc2
  reclaim
  gone "delete tree copy" /lc2
  step 1
end

if (!skip_move)
  before = {snapshot /lc/soma/obj}
  move /lc/soma/obj /lc/soma/moved
  move /lc/soma/moved /lc/soma/obj
  check "rename" /lc/soma/obj {before}
  step 1
  // Into another parent and back: refused for a widget that must stay in
  // its form or draw, carried out for every other element.
  before = {snapshot /lc/soma/obj}
  move /lc/soma/obj /lc/other
  if ({exists /lc/other/obj})
    move /lc/other/obj /lc/soma
  end
  need move /lc/soma/obj
  check "move" /lc/soma/obj {before}
  step 1
end

if (!skip_saverestore)
  before = {snapshot /lc/soma/obj}
  save /lc/soma/obj lc.save
  restore lc.save
  check "save and restore" /lc/soma/obj {before}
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
need undump /lc/soma/obj
reset
step 2

delete /lc/soma/obj
reclaim
gone "delete" /lc/soma/obj
step 1
delete /lc
reclaim
step 1
echo LIFECYCLE-DONE
