//korvale
// xview fields after CREATE, RESET and SET. Expected by hand: VAL1 twice
// and VAL2 once make two points from messages (viewflags 1), room for the
// ten points made at CREATE; private fields are refused with their
// warning and keep their values; a relative path that finds nothing warns
// twice and leaves no points, its flags those of a plain field (2); the
// creation defaults path, colorboxview, 1 and 1; fillboxview reshapes the
// templates to closed five-point squares and keeps the element's columns.
create xform /f
create xcoredraw /f/d
create neutral /src
create xview /f/d/m
addmsg /src /f/d/m VAL1 x
addmsg /src /f/d/m VAL1 y
addmsg /src /f/d/m VAL2 z
reset
echo {getfield /f/d/m ncoords} {getfield /f/d/m viewflags} {getfield /f/d/m max_ncoords}
setfield /f/d/m value x
setfield /f/d/m viewflags 3
setfield /f/d/m nshapes 7
echo {getfield /f/d/m viewflags} {getfield /f/d/m nshapes}
create xview /f/d/p -path nothing -field Vm
reset
echo {getfield /f/d/p ncoords} {getfield /f/d/p viewflags}
echo {getfield /f/d/p valuemode} {getfield /f/d/p viewmode} {getfield /f/d/p color_val} {getfield /f/d/p morph_val}
setfield /f/d/p viewmode fillboxview
echo {getfield /f/d/p viewmode} {getfield /f/d/p color_val} {getfield /f/d/p/shape[1] npts}
