//korvale
// Axes in a plain draw: the settings are stored as given ("none" is a
// tick mode the gadget knows; the int field reads it as 0), an axis
// outside a draw is refused with the lookup's message, a copy is refused
// (COPY answers 0), and the axis goes with its draw.
create xform /f
create xcoredraw /f/d
xshow /f
create xaxis /f/d/a -axmax 10 -textmode rafill -update_parent 0
setfield /f/d/a tickmode none
echo {getfield /f/d/a tickmode} {getfield /f/d/a textmode} {getfield /f/d/a axmax} {getfield /f/d/a update_parent}
create xaxis /a
echo {exists /a}
copy /f/d/a /f/d/b
echo {exists /f/d/b} {exists /f/d/a}
delete /f/d
xflushevents
echo {exists /f/d/a}
