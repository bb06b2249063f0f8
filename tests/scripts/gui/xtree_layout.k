//korvale
// The xtree element's layouts, labels and truncation, read back from its
// node records and connection lists. Expected values by hand from the
// layout rules: children are visited in the reverse of their list order,
// one column per leaf, an empty column between separate trees; the first
// visited child is joined with code 0, the others with the complement of
// its index; "left" maps (column, depth) to (-depth, column) and "down" to
// (column, -depth). A grid places node k at (k div W, k mod W) with
// W = floor(sqrt(n - 0.5)) + 1: W is 2 for 4 nodes, 3 for 5, 4 for 10.
function nodes(t)
  str s = ""
  int i
  for (i = 0; i < {getfield {t} ncoords}; i = i + 1)
    s = s @ " (" @ {getfield {t} ptlist[{i}].xpts} @ "," @ {getfield {t} ptlist[{i}].ypts} @ ")"
  end
  echo {s}
end
function links(t)
  str s = ""
  int i
  for (i = 0; i < {getfield {t} nlist}; i = i + 1)
    s = s @ " " @ {getfield {t} fromlist[{i}]} @ ">" @ {getfield {t} tolist[{i}]} @ ":" @ {getfield {t} arrowflags[{i}]}
  end
  echo links{s}
end
function labels(t)
  str s = ""
  int i
  for (i = 0; i < {getfield {t} ncoords}; i = i + 1)
    s = s @ " '" @ {getfield {t} ptlist[{i}].ptname} @ "'"
  end
  echo labels{s}
end

create neutral /p
create neutral /p/a
create neutral /p/b
create neutral /p/c
create neutral /q
create compartment /p/b/soma
create neutral /p/b/dend
create xform /f
create xdraw /f/d
xshow /f

// nodes /p, /p/a, /p/b, /p/c, /p/b/soma, /p/b/dend, /q in this order: /q
// first at column 0, /p's tree from column 2 (c, then dend and soma under
// b, then a)
create xtree /f/d/t -path /p,/p/#,/p/b/#,/q
reset
echo nodes {getfield /f/d/t ncoords}
nodes /f/d/t
links /f/d/t
labels /f/d/t
setfield /f/d/t orientation left
reset
nodes /f/d/t
setfield /f/d/t orientation down
reset
nodes /f/d/t

// labels of compartments only
setfield /f/d/t namemode compart
reset
labels /f/d/t
setfield /f/d/t namemode auto

// truncating /p/b hides soma and dend; after a reset b takes one column
// and they none
setfield /f/d/t orientation up
call /f/d/t TRUNCATE /p/b 1
echo flags {getfield /f/d/t ptlist[2].shapeflags} {getfield /f/d/t ptlist[4].shapeflags} {getfield /f/d/t ptlist[5].shapeflags} nlist {getfield /f/d/t nlist}
reset
nodes /f/d/t
links /f/d/t
reset
echo flags {getfield /f/d/t ptlist[2].shapeflags} {getfield /f/d/t ptlist[4].shapeflags} {getfield /f/d/t ptlist[5].shapeflags}
// mode 0 on a node that was not truncated still shows what is below it
call /f/d/t TRUNCATE /p/b 1
call /f/d/t TRUNCATE /p 0
echo flags {getfield /f/d/t ptlist[2].shapeflags} {getfield /f/d/t ptlist[4].shapeflags} {getfield /f/d/t ptlist[5].shapeflags}
call /f/d/t TRUNCATE /p/b 0
reset
nodes /f/d/t
call /f/d/t TRUNCATE /nothing
call /f/d/t TRUNCATE /f
call /f/d/t TRUNCATE
echo {call /f/d/t TRUNCATE /p/b}

// grids
create neutral /g
int k
for (k = 0; k < 10; k = k + 1)
  create neutral /g/n[{k}]
end
create xtree /f/d/g4 -path /g/n[0-3] -treemode grid
create xtree /f/d/g5 -path /g/n[0-4] -treemode grid
create xtree /f/d/g10 -path /g/n[0-9] -treemode grid
reset
nodes /f/d/g4
nodes /f/d/g5
nodes /f/d/g10
setfield /f/d/g5 orientation m2
reset
nodes /f/d/g5
setfield /f/d/g5 orientation R
reset
nodes /f/d/g5
setfield /f/d/g5 orientation m0
setfield /f/d/g5 treemode geometry
setfield /g/n[2] x 7 y 8 z 9
reset
nodes /f/d/g5

// object types
create xtree /f/d/o -path "compartment neutral nosuchtype" -treemode obj_grid
reset
labels /f/d/o

// read-only fields, a relative path, nothing to show
setfield /f/d/t ncoords 5
echo {getfield /f/d/t ncoords}
setfield /f/d/t fromlist 0
setfield /f/d/t path nosuch/#
reset
echo nodes {getfield /f/d/t ncoords}
setfield /f/d/t path none
reset
echo nodes {getfield /f/d/t ncoords}
