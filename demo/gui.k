// korvale
// The graphical version of the branched cell (branched_cell.k): a control
// panel with RUN, RESET and QUIT and a dialog for the current injected into
// the soma, a graph of the Vm of the soma and of a dendrite tip, and a view
// of the cell coloured by Vm.
//
// Start it with:  make demo-gui
// (or, in demo/:  ../build/korvale -altsimrc ../startup/.simrc gui.k;
// from another directory, give the demo directory as the script's argument,
// as for branched_cell.k).
// Type a current in nA into the dialog and press Return, then RUN: each
// press runs 50 ms more. RESET starts again from rest, QUIT ends.
//
// The cell is stepped by the Hines solver in chanmode 1, where the
// compartments keep their own Vm and inject fields up to date, so that the
// graph, the view and the dialog can use them directly.

float dt = 50e-6          // s
setclock 0 {dt}
float RUNTIME = 0.05      // s, one press of RUN

// The cell, as in branched_cell.k.
float RM = 2
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
create tabchannel /library/Na
setfield /library/Na Ek 0.05 Xpower 3 Ypower 1
setupalpha /library/Na X -4000 -1e5 -1 0.04 -0.01  4000 0 0 0.065 0.018
setupalpha /library/Na Y 70 0 0 0.065 0.02  1000 0 1 0.035 -0.01
create tabchannel /library/K
setfield /library/K Ek -0.077 Xpower 4 Ypower 0
setupalpha /library/K X -550 -1e4 -1 0.055 -0.01  125 0 0 0.065 0.08
// Where the cell file is: the script's first argument, else here.
str celldir = "."
if ({argc} > 0)
  celldir = {argv 1}
end
if (!{fileexists {celldir}/branched_cell.p})
  echo "cannot find "{celldir}"/branched_cell.p: run this script from demo/,"
  echo "or give the directory of the cell file as its argument"
  quit
end
readcell {celldir}/branched_cell.p /cell -hsolve

// What the buttons and the dialog do.
// Each press of RUN shows the 50 ms it runs: the graph's time axis moves on.
function run_cell
  float t0 = {getstat -time}
  setfield /graphs/vm xmin {t0} xmax {t0 + RUNTIME}
  step {RUNTIME} -time
end
function reset_cell
  setfield /graphs/vm xmin 0 xmax {RUNTIME}
  reset
  // The view shows the cell at rest at once, not only after the first step.
  call /view/draw/cell PROCESS
end
function set_current(nA)
  setfield /cell/soma inject {nA * 1e-9}
end

// The control panel.
create xform /control -xgeom 10 -ygeom 10 -wgeom 240 -hgeom 160 -title "Branched cell"
if (!{exists /control})
  echo "the panel needs a display: run make demo-gui on a screen or under a"
  echo "virtual X server (xvfb-run -a make demo-gui); batch runs: branched_cell.k"
  quit
end
create xbutton /control/run -label RUN -script "run_cell.d1"
create xbutton /control/reset -label RESET -script "reset_cell.d1"
create xbutton /control/quit -label QUIT -script "quit.d1"
create xdialog /control/current -label "current (nA)" -value 0.5 -script "set_current.d1 <v>"
set_current 0.5

// The graph of Vm, in volts over seconds.
create xform /graphs -xgeom 260 -ygeom 10 -wgeom 500 -hgeom 360 -title "Vm"
create xgraph /graphs/vm -title "Vm of soma and tip"
setfield /graphs/vm xmin 0 xmax {RUNTIME} ymin -0.09 ymax 0.05
setfield /graphs/vm xlabel "time" XUnits "s" ylabel "Vm" YUnits "V"
// What the graph answers to, for a first look (the pointer in the graph).
create xlabel /graphs/keys -label "Drag a box to zoom; arrows pan, < > zoom out and in,"
create xlabel /graphs/keys2 -label "a fits the traces, u back to 0..100, Ctrl+P prints"
addmsg /cell/soma /graphs/vm PLOT Vm *soma *red
addmsg /cell/a10 /graphs/vm PLOT Vm *tip *blue

// The cell, coloured by Vm from -80 mV (dark) to +30 mV (bright).
create xform /view -xgeom 10 -ygeom 200 -wgeom 240 -hgeom 270 -title "Cell"
// The view looks down the z axis at the x-y plane, in metres: the trunk runs
// 200 um along x from the soma, the daughters fork 212 um up and down. It
// fills the form below its title.
create xdraw /view/draw -wgeom 100% -hgeom 100%
setfield /view/draw transform z xmin -60e-6 xmax 460e-6 ymin -260e-6 ymax 260e-6
create xcell /view/draw/cell -path /cell/##[TYPE=compartment] -field Vm
// Widths: 2 pixels per um of diameter (the 20 um soma 40 pixels across).
setfield /view/draw/cell colmin -0.08 colmax 0.03 diamin 0 diamax 10e-6 diarange -20

// The messages to the graph come before the solver's SETUP, which takes
// them over.
setfield /cell path /cell/##[][TYPE=compartment] chanmode 1
call /cell SETUP

xshow /control
xshow /graphs
xshow /view
reset_cell
echo "RUN runs 50 ms; in the graph, drag a box to zoom, press a to fit the traces"
echo "and Ctrl+P to print (xps -filename page.ps prints to a file instead)"
