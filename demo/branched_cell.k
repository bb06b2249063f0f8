// korvale
// A branched cell read from a cell file (branched_cell.p): a soma with
// Hodgkin-Huxley sodium and potassium channels made as tabulated channels,
// and a passive dendrite that forks in two. The whole cell is stepped by
// the Hines solver (hsolve), which is what a cell of more than one
// compartment needs at a usual step: stepped compartment by compartment,
// the thin compartments' axial time constants (here a few microseconds)
// would be far below the 50 us step.
//
// Vm of the soma and of a dendrite tip go to a netCDF file through diskio
// (branched_cell.nc) and to an ASCII file (branched_cell.txt, one line a
// step: time, soma Vm, tip Vm, in volts).
//
// First 300 ms with a small hyperpolarizing current: the dendrite settles
// and its tip keeps (Vtip - Em)/(Vsoma - Em) = 1/cosh(L) of the soma's
// deflection (L = 0.578: the 3/2 rule makes the tree one cylinder). Then a
// 0.5 nA step makes the soma fire.
//
// Run it from the demo directory:
//     ../build/korvale -altsimrc ../startup/.simrc -batch -notty branched_cell.k
// or from a directory of your own, naming the directory of the cell file:
//     KORVALE/build/korvale -altsimrc KORVALE/startup/.simrc -batch -notty \
//         KORVALE/demo/branched_cell.k KORVALE/demo
// The output files are written in the working directory.

// Where the cell file is: the script's first argument, else here.
str celldir = "."
if ({argc} > 0)
  celldir = {argv 1}
end

float dt = 50e-6        // s
setclock 0 {dt}

// Cell parameters readcell takes from these globals (SI units).
float RM = 2            // ohm m^2, specific membrane resistance
float RA = 1            // ohm m, specific axial resistance
float CM = 0.01         // F/m^2, specific capacitance
float EREST_ACT = -0.065 // V, resting potential of the compartments

// The prototypes readcell copies into each compartment that names them.
create neutral /library
create compartment /library/compartment
// Na: m^3 h, reversal +50 mV; the rates of the squid axon with the rest at -65 mV.
create tabchannel /library/Na
setfield /library/Na Ek 0.05 Xpower 3 Ypower 1
setupalpha /library/Na X -4000 -1e5 -1 0.04 -0.01  4000 0 0 0.065 0.018
setupalpha /library/Na Y 70 0 0 0.065 0.02  1000 0 1 0.035 -0.01
// K: n^4, reversal -77 mV.
create tabchannel /library/K
setfield /library/K Ek -0.077 Xpower 4 Ypower 0
setupalpha /library/K X -550 -1e4 -1 0.055 -0.01  125 0 0 0.065 0.08

// Read the cell; -hsolve makes /cell an hsolve element for the solver.
if (!{fileexists {celldir}/branched_cell.p})
  echo "cannot find "{celldir}"/branched_cell.p: run this script from demo/,"
  echo "or give the directory of the cell file as its argument"
  quit
end
readcell {celldir}/branched_cell.p /cell -hsolve
// Outputs: the netCDF file through diskio, and an ASCII file. Their
// messages from the cell are made before the solver's SETUP, which takes
// them over.
create diskio /vfile -filename branched_cell.nc -fileformat netcdf -accessmode w
addmsg /cell/soma /vfile SAVE Vm
addmsg /cell/a10 /vfile SAVE Vm
create asc_file /vtext
setfield /vtext filename branched_cell.txt leave_open 1
addmsg /cell/soma /vtext SAVE Vm
addmsg /cell/a10 /vtext SAVE Vm

setfield /cell path /cell/##[][TYPE=compartment] chanmode 4
call /cell SETUP

reset
setfield /cell {findsolvefield /cell /cell/soma inject} -5e-11       // A
step 0.3 -time
float em = EREST_ACT
// The solver holds the cell's state: its fields are named by findsolvefield.
str soma_vm = {findsolvefield /cell /cell/soma Vm}
float vs = {getfield /cell {soma_vm}}
float vt = {getfield /cell {findsolvefield /cell /cell/a10 Vm}}
echo "soma Vm after 300 ms (mV): "{vs * 1000}
echo "tip Vm after 300 ms (mV): "{vt * 1000}
echo "tip/soma deflection: "{(vt - em) / (vs - em)}

// The current step: count the soma's spikes (upward crossings of 0 mV).
setfield /cell {findsolvefield /cell /cell/soma inject} 5e-10
int nspikes = 0
float prev = vs
float v
int k
for (k = 0; k < {round {0.1 / dt}}; k = k + 1)
  step
  v = {getfield /cell {soma_vm}}
  if (prev < 0 && v >= 0)
    nspikes = nspikes + 1
  end
  prev = v
end
echo "spikes in 100 ms at 0.5 nA: "{nspikes}

// The ASCII file has one line a step: 0.4 s at 50 us. What it still
// buffers is written out first.
call /vtext FLUSH
openfile branched_cell.txt r
int nlines = 0
while ({strlen {readfile branched_cell.txt -linemode}} > 0)
  nlines = nlines + 1
end
closefile branched_cell.txt
echo "lines in branched_cell.txt: "{nlines}
