//korvale
// A custom xtree layout and its message-arrow definitions written by
// simdump and read back. Expected lines by hand from the dump format: each
// definition k as a "call ... ADDMSGARROW" line with index -1000 - k, the
// custom positions as one UNDUMP call of three continued lines; values
// that are not plain words quoted with the dump's escapes, so that a
// script or path holding quotes and ";" reads back as the same text and
// runs nothing. Reading the dump twice adds no definition the second time.
create neutral /cell
create compartment /cell/a
create compartment /cell/b
create compartment /cell/c
addmsg /cell/a /cell/b AXIAL Vm
create xform /f
create xdraw /f/d
create xtree /f/d/t -path /cell/# -treemode custom
call /f/d/t ADDMSGARROW /cell/# /cell/# AXIAL all red -1 0 "" "echo add" "echo drop"
call /f/d/t ADDMSGARROW "/cell/a b;echo x" all all compartment none -1 1 "\"; echo x; \"" "back\\slash" "x\"y"
reset
echo {call /f/d/t MOVECUSTOM /cell/a 1.5 2 0 0}
call /f/d/t MOVECUSTOM /cell/b -1 0.25 3 0
call /f/d/t MOVECUSTOM /nothing 1 1 1 0
call /f/d/t MOVECUSTOM /cell/a 1 2
simdump tree.k -path /f/d/t
sh cat tree.k
call /f/d/t SHOWMSGARROW

delete /f/d/t
include tree
echo {getfield /f/d/t ncoords}
echo {getfield /f/d/t ptlist[0].xpts} {getfield /f/d/t ptlist[0].ypts} {getfield /f/d/t ptlist[1].xpts} {getfield /f/d/t ptlist[1].ypts} {getfield /f/d/t ptlist[1].zpts} {getfield /f/d/t ptlist[2].xpts}
call /f/d/t SHOWMSGARROW
include tree
echo {getfield /f/d/t nmsgtypes}
reset
echo {getfield /f/d/t ptlist[0].xpts} {getfield /f/d/t ptlist[1].zpts} {getfield /f/d/t nlist} {getfield /f/d/t fromlist[0]} {getfield /f/d/t tolist[0]}

// an index past the end, a wrong word count
call /f/d/t ADDMSGARROW all all all all red 5 0 "" "" ""
call /f/d/t ADDMSGARROW all all all
setfield /f/d/t nlist 3
