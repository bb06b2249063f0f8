// korvale
// The graphical example demo/gui.k (make demo-gui) on a virtual display,
// worked through its controls as a user would. Before any RUN the view
// shows the cell at rest: the soma's colour value is its resting potential
// (EREST_ACT, -0.065 V), not 0. The current typed into the
// dialog reaches the soma (1 nA = 1e-9 A); RUN runs 50 ms, which is 1000
// steps of 50 us and so 1000 points in each plot; the cell view shows the
// cell's 31 compartments; the soma fires at 1 nA, so its plot passes 0 V;
// RESET brings the time back to 0 and QUIT ends the program (status 0, the
// line after it is never reached). The example runs in demo/ (-execdir),
// where it finds its cell file.
gui
echo "soma colour before RUN: "{getfield /view/draw/cell color->table[0]}
call /control/current B1DOWN 1
echo "soma inject: "{getfield /cell/soma inject}
call /control/run B1DOWN
echo "time after RUN: "{getstat -time}
echo "points: "{getfield /graphs/vm/soma npts}" "{getfield /graphs/vm/tip npts}
echo "compartments in view: "{getfield /view/draw/cell npts}
int k
float top = -1
for (k = 0; k < {getfield /graphs/vm/soma npts}; k = k + 1)
  top = {max {top} {getfield /graphs/vm/soma ypts->table[{k}]}}
end
echo "soma plot passes 0 V: "{top > 0.0}
call /control/reset B1DOWN
echo "time after RESET: "{getstat -time}
echo "soma colour after RESET: "{getfield /view/draw/cell color->table[0]}
call /control/quit B1DOWN
echo "not reached"
