//korvale
// xshape and xsphere elements in a draw. Expected values by hand from the
// coordinate and growth rules: three groups give npts 3; a group without a
// number stops the reading after the groups before it (point 0 becomes
// 1,2,3) and keeps npts; npts 30 grows every table to 30 + 20 divisions (51
// entries, the new ones 0); 25 groups grow the 21 entries of a new shape to
// 21 + 21 = 42 when the 22nd group finds no room, and give npts 25; adding a
// point to 20 points grows to 20 + 21 = 41 entries; moving to (1,1,0) picks
// the first of two equally near points; a PATH message puts its source's
// path into the value at every step; a dump reloads the tables through its
// loadtab lines; a copy keeps its own points after the source is deleted;
// values of 1e32 are held without harm.
create xform /f
create xdraw /f/d
xshow /f
create xshape /f/d/s -coords [0,0,0] [1,0,0] [1,1,0] -fg red
echo {getfield /f/d/s npts} {getfield /f/d/s fg} {getfield /f/d/s allocated_pts} {getfield /f/d/s ypts->table[2]}
setfield /f/d/s coords "[1,2,3] junk [x,0,0]"
echo {getfield /f/d/s npts} {getfield /f/d/s xpts->table[0]} {getfield /f/d/s ypts->table[0]} {getfield /f/d/s zpts->table[0]}
setfield /f/d/s coords ""
echo {getfield /f/d/s npts}
setfield /f/d/s npts 30
echo {getfield /f/d/s npts} {getfield /f/d/s allocated_pts} {getfield /f/d/s xpts->xdivs} {getfield /f/d/s xpts->table[0]} {getfield /f/d/s xpts->table[50]}
setfield /f/d/s npts -1
echo {getfield /f/d/s npts}

create xshape /f/d/m
setfield /f/d/m coords "[0,0,0][1,0,0][2,0,0][3,0,0][4,0,0][5,0,0][6,0,0][7,0,0][8,0,0][9,0,0][10,0,0][11,0,0][12,0,0][13,0,0][14,0,0][15,0,0][16,0,0][17,0,0][18,0,0][19,0,0][20,0,0][21,0,0][22,0,0][23,0,0][24,0,0]"
echo {getfield /f/d/m npts} {getfield /f/d/m allocated_pts} {getfield /f/d/m xpts->table[24]}

create xshape /f/d/a
setfield /f/d/a npts 20
call /f/d/a XSHAPE_ADDPT 4 5 6
echo {getfield /f/d/a npts} {getfield /f/d/a allocated_pts} {getfield /f/d/a xpts->table[20]} {getfield /f/d/a zpts->table[20]}

create xshape /f/d/v -coords [0,0,0] [2,2,0]
call /f/d/v XSHAPE_MOVEPT 1 1 0
echo {getfield /f/d/v xpts->table[0]} {getfield /f/d/v xpts->table[1]}

create neutral /cell
create neutral /cell/soma
addmsg /cell/soma /f/d/v PATH x
setclock 0 1
addtask Simulate /f/d/v -action PROCESS
setfield /f/d/v value typed
echo {getfield /f/d/v value}
reset
echo {getfield /f/d/v value}
setfield /f/d/v value typed
step
echo {getfield /f/d/v value}
deletemsg /f/d/v 0 -incoming
setfield /f/d/v value kept
step
echo {getfield /f/d/v value}
setfield /f/d/v pixcolor blue
echo {getfield /f/d/v fg}

// dump and reload
create xshape /f/d/t -coords [0,0,0] [1,0.5,0] [1,1,0.25] -text hello
setfield /f/d/t npts 25
setfield /f/d/t npts 3
setfield /f/d/t value abc
simdump t.k -path /f/d/t
delete /f/d/t
include t.k
echo {getfield /f/d/t npts} {getfield /f/d/t allocated_pts} {getfield /f/d/t xpts->table[1]} {getfield /f/d/t ypts->table[1]} {getfield /f/d/t zpts->table[2]} {getfield /f/d/t value} {getfield /f/d/t text}

// copies
copy /f/d/t /f/d/t2
delete /f/d/t
echo {getfield /f/d/t2 npts} {getfield /f/d/t2 ypts->table[1]} {getfield /f/d/t2 value}
create xsphere /f/d/b -tx 0.5 -ty 0.5 -r 0.125
copy /f/d/b /f/d/b2
echo {exists /f/d/b2} {getfield /f/d/b r}
setfield /f/d/b tx 0.25
echo {getfield /f/d/b tx}

// large values
setfield /f/d/b r 1e32
setfield /f/d/b tx 1e32
setfield /f/d/t2 coords "[1e32,-1e32,1e32][0,0,0]"
setfield /f/d/t2 tx 1e32
setfield /f/d xmax 1e32
call /f/d/b XUPDATE "tx r"
call /f/d/t2 XUPDATE "pixX npts"
echo {getfield /f/d/t2 npts} {getfield /f/d/t2 xpts->table[0]} {getfield /f/d/b r}
delete /f
echo {exists /f}
