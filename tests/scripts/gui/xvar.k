//korvale
// The xvar fields as CREATE, RESET and SET leave them. Expected by hand:
// the creation defaults (colorboxview, columns 1 and 1, limits 0 .. 1), the
// two template squares (half sides 0.01 and 0.5, colours 1 and 63, hidden
// and unclickable: pixflags 3); sizescale 2 given twice doubles the
// template points once; graph leaves the element's columns alone; boxview
// writes closed five-point squares and keeps the templates' drawmode; a
// third template child makes three records; a copy with no draw above is
// refused.
create xform /f
create xcoredraw /f/d
create xvar /f/d/v -tx 0.5 -ty 0.5 -text_val 1
echo {getfield /f/d/v varmode} {getfield /f/d/v color_val} {getfield /f/d/v morph_val} {getfield /f/d/v autolimits} {getfield /f/d/v sizescale} {getfield /f/d/v value_min[2]} {getfield /f/d/v value_max[2]} {getfield /f/d/v text_val} {getfield /f/d/v tx}
echo {getfield /f/d/v/shape[0] fg} {getfield /f/d/v/shape[1] fg} {getfield /f/d/v/shape[1] npts} {getfield /f/d/v/shape[1] pixflags} {getfield /f/d/v/shape[0] xpts->table[3]}
echo {getfield /f/d/v nshapes}
reset
echo {getfield /f/d/v nshapes}
setfield /f/d/v sizescale 2
setfield /f/d/v sizescale 2
echo {getfield /f/d/v/shape[1] xpts->table[0]} {getfield /f/d/v/shape[0] ypts->table[1]} {getfield /f/d/v sizescale}
setfield /f/d/v varmode graph
echo {getfield /f/d/v varmode} {getfield /f/d/v color_val} {getfield /f/d/v morph_val}
setfield /f/d/v varmode boxview
echo {getfield /f/d/v/shape[1] npts} {getfield /f/d/v/shape[1] xpts->table[4]} {getfield /f/d/v/shape[1] ypts->table[4]} {getfield /f/d/v/shape[1] drawmode}
setfield /f/d/v shape[0] 3
setfield /f/d/v values[1] 0.25
echo {getfield /f/d/v values[1]}
create xshape /f/d/v/shape[2]
reset
echo {getfield /f/d/v nshapes}
copy /f/d/v /nowhere
echo {exists /nowhere}
