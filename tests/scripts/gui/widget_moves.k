//korvale
// A widget or gadget lives in the window of the form or draw it was made
// in, so a move that takes it out of that window is refused with an error
// and changes nothing: a draw out of its form, a shape out of its draw, a
// button into another form, a neutral holding a button out of the form.
// Within one window anything may move, and a form that is a window of its
// own may move anywhere with everything in it. Deleting the old places
// afterwards leaves every moved or refused element whole.
create xform /f
create xdraw /f/d
create xshape /f/d/s
create neutral /f/d/group
create xbutton /f/b
create neutral /f/n
create xbutton /f/n/b
create xform /f2
create xgraph /f2/g
create xshape /f2/g/s
create neutral /elsewhere
move /f/d /elsewhere
move /f/d/s /elsewhere
move /f/b /f2
move /f/n /elsewhere
move /f2/g/s /elsewhere
echo {exists /f/d} {exists /f/d/s} {exists /f/b} {exists /f/n/b} {exists /f2/g/s} {exists /elsewhere/d}
move /f/d/s /f/d/group
move /f/d /f/d2
move /f/b /f/n/b2
echo {exists /f/d2/group/s} {exists /f/n/b2} {exists /f/n/b}
move /f /elsewhere
echo {exists /elsewhere/f/d2/group/s} {exists /elsewhere/f/n/b2}
delete /f2
reclaim
delete /elsewhere/f/d2
reclaim
echo {exists /elsewhere/f/n/b2} {exists /elsewhere/f/d2}
delete /elsewhere
reclaim
echo done
