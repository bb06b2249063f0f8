//korvale
// Indices into a cell's and a tree's lists are checked against what the
// lists hold: three nodes for three compartments, 100 link entries made at
// creation, room for 100 points in the cell's arrays.
create neutral /cell
create compartment /cell/a
create compartment /cell/b
create compartment /cell/c
create xform /f
create xdraw /f/d
create xtree /f/d/t -path /cell/# -treemode custom
create xcell /f/d/m -path /cell/#
reset
echo nodes {getfield /f/d/t ncoords}
echo node {getfield /f/d/t ptlist[2].xpts}
getfield /f/d/t ptlist[3].xpts
setfield /f/d/t ptlist[99999].xpts 1
echo link {getfield /f/d/t fromlist[99]}
setfield /f/d/t fromlist[100] 1
echo point {getfield /f/d/m fromlist[99]}
setfield /f/d/m fieldref[100000] 1
