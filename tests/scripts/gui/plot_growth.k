// korvale
// A trace in expand mode that outgrows its tables four times: 1000 places,
// then npts + 1000 at the 1001st, 2001st, 3001st and 4001st point, so 4500
// points leave npts 4500 and 5000 places. With dt = 2^-10 s point k holds
// x = k dt (k from 0) exactly, and y the constant Vm -0.05 of a compartment
// at rest; places past the last point hold 0.
float dt = {1.0 / 1024}
setclock 0 {dt}
addtask Simulate /##[CLASS=segment] -action PROCESS
addtask Simulate /##[CLASS=output] -action PROCESS
create compartment /c
setfield /c Rm 1 Cm 1 Em -0.05 initVm -0.05
create xform /f
create xgraph /f/g
addmsg /c /f/g PLOT Vm *v *red
setfield /f/g/v memory_mode expand
xshow /f
reset
step 4500
echo {getfield /f/g/v npts} {getfield /f/g/v allocated_pts} {getfield /f/g/v xpts->xdivs} {getfield /f/g/v ypts->xdivs}
int k
foreach k (0 999 1000 1001 2000 3000 3999 4000 4499)
  echo {k} {{getfield /f/g/v xpts->table[{k}]} / dt} {getfield /f/g/v ypts->table[{k}]}
end
echo past {getfield /f/g/v xpts->table[4500]} {getfield /f/g/v ypts->table[4999]}
