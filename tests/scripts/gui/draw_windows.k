//korvale
// The draw windows in a form. Expected values by hand from the range rules:
// a default xdraw is 0..1 on every axis; cx 2 shifts x to 1.5..2.5 (extent
// 1); wx 4 on a fresh one gives x and y 2-wide on each side of 0.5; a bound
// equal to the opposite bound is ignored; the frame asks for 80% of the form.
create xform /f
create xcoredraw /f/d
xshow /f
echo {getfield /f/d hgeom}
create xcoredraw /d2
echo {exists /d2}
create xdraw /f/a
setfield /f/a cx 2
echo {getfield /f/a xmin} {getfield /f/a xmax} {getfield /f/a wx} {getfield /f/a cx}
create xdraw /f/b
setfield /f/b wx 4
echo {getfield /f/b xmin} {getfield /f/b xmax} {getfield /f/b ymin} {getfield /f/b ymax}
setfield /f/b xmin 2.5
echo {getfield /f/b xmin}
create xdraw /f/c -transform x
setfield /f/c wy 2
echo {getfield /f/c zmin} {getfield /f/c zmax} {getfield /f/c wy}
create xpix /f/c/p -tx 0.5
setfield /f/c/p pixflags 3
setfield /f/c/p pixflags ~c
echo {getfield /f/c/p pixflags}
delete /f/c
echo {exists /f/c} {exists /f/c/p}
