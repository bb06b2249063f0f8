//korvale
// Graphs make one plot per PLOT message; the plot's points follow the
// source. Expected numbers: a passive soma with Rm 2, Cm 0.5 (tau 1 s),
// Em -0.07, inject 0.01 charges as V(t) = Em + I Rm (1 - exp(-t/tau)),
// exact under the exponential Euler step; point k is taken at the start of
// step k+1, so x = k dt and y = V((k + 1) dt). The script counts the points
// further than 1e-6 from the formula. Capacity numbers by hand from the
// memory modes: a full table of 1000 grows by 1000 beyond the points kept.
// A graph has the children x_axis, y_axis and title before its plots.
create xform /f
create xgraph /f/g
xshow /f
create compartment /soma
setfield /soma Rm 2 Cm 0.5 Em -0.07 inject 0.01 initVm -0.07
setclock 0 0.001
addtask Simulate /##[CLASS=device] -action PROCESS
addtask Simulate /##[CLASS=segment] -action PROCESS
addtask Simulate /##[CLASS=output] -action PROCESS
addmsg /soma /f/g PLOT Vm *Vm *red
le /f/g
reset
step 1000
echo {getfield /f/g/Vm npts} {getfield /f/g/Vm fg} {getfield /f/g/Vm allocated_pts}
int k
int bad = 0
float v
for (k = 0; k < 1000; k = k + 1)
  v = -0.07 + 0.01 * 2 * (1 - {exp {-(k + 1) * 0.001}})
  if ({abs {{getfield /f/g/Vm ypts->table[{k}]} - v}} > 1e-6)
    bad = bad + 1
  end
  if ({abs {{getfield /f/g/Vm xpts->table[{k}]} - k * 0.001}} > 1e-9)
    bad = bad + 1
  end
end
echo mismatches {bad}

// A second message of the same name makes Vm[1]; deleting the first
// message deletes the first plot only.
addmsg /soma /f/g PLOT Vm *Vm *blue
le /f/g
deletemsg /f/g 0 -incoming
le /f/g
echo {getfield /f/g/Vm[1] fg}
// X messages go to an existing plot only.
addmsg /soma /f/g X Vm *Vm
addmsg /soma /f/g X Vm *Ca
le /f/g

// The memory modes when a table of 1000 places is full: the 1001st point
// finds the plots below full. The constant source /c stays at Em.
create compartment /c
setfield /c Rm 1 Cm 1 Em -0.05 initVm -0.05
create xgraph /f/m
addmsg /soma /f/m PLOT Vm *e *red
addmsg /soma /f/m PLOT Vm *h *red
addmsg /soma /f/m PLOT Vm *r *red
addmsg /soma /f/m PLOT Vm *l *red
addmsg /soma /f/m PLOT Vm *o *red
addmsg /c /f/m PLOT Vm *s *red
setfield /f/m/e memory_mode expand
setfield /f/m/h memory_mode halve
setfield /f/m/r memory_mode roll
setfield /f/m/l memory_mode limit
setfield /f/m/o memory_mode oscope
reset
step 1001
str p
foreach p (e h r l o s)
  echo {p} {getfield /f/m/{p} npts} {getfield /f/m/{p} allocated_pts} {getfield /f/m/{p} xpts->table[0]} {getfield /f/m/{p} xpts->table[1]} {getfield /f/m/{p} xpts->table[{{getfield /f/m/{p} npts} - 1}]}
end
// Halving again: 1500 places full after 999 more points keep 750 and grow
// to 1750.
step 1000
echo h {getfield /f/m/h npts} {getfield /f/m/h allocated_pts}

// Overlay: each reset after a run keeps a frozen copy of the trace, named
// plot#copy.generation; overlay 0 and a reset remove them.
create xgraph /f/o -overlay 1
addmsg /soma /f/o PLOT Vm *Vm *green
reset
step 10
reset
step 20
reset
step 30
reset
le /f/o/xoverlay
echo {getfield /f/o/xoverlay/Vm#0.0 npts} {getfield /f/o/xoverlay/Vm#0.1 npts} {getfield /f/o/xoverlay/Vm#0.2 npts} {getfield /f/o/xoverlay/Vm#0.2 fg} {getfield /f/o overlay_no}
setfield /f/o overlay 0
reset
echo {exists /f/o/xoverlay} {getfield /f/o overlay_no}

// Points added by the ADDPTS action and by the routine xsimplot uses; a
// negative npts is refused; one entry of a table set by its path.
create xgraph /f/a
create xplot /f/a/plot -value Vm2 -fg blue
call /f/a/plot ADDPTS 1 2 3 4.5
echo {getfield /f/a/plot npts} {getfield /f/a/plot xpts->table[1]} {getfield /f/a/plot ypts->table[1]} {getfield /f/a/plot input}
setfield /f/a/plot npts -3
setfield /f/a/plot xpts->table[1] 7
echo {getfield /f/a/plot npts} {getfield /f/a/plot xpts->table[1]}
setfield /f/a/plot xpts->table[1001] 7
setfield /f/a/plot ysquish 0.5
echo {getfield /f/a/plot auto_mode}

// WAVEPLOT: the first message of a name makes the plot, the next joins it;
// at reset the plot holds one point per message at x = 0, 1, ...; messages
// added since the reset find no place beyond the tables.
create xgraph /f/w
addmsg /soma /f/w WAVEPLOT Vm *wv *red
addmsg /c /f/w WAVEPLOT Vm *wv *red
le /f/w
reset
step 1
echo {getfield /f/w/wv npts} {getfield /f/w/wv xmax} {getfield /f/w/wv xpts->table[1]} {getfield /f/w/wv ypts->table[1]}
for (k = 0; k < 1000; k = k + 1)
  addmsg /c /f/w WAVEPLOT Vm *wv *red
end
step 1
echo {getfield /f/w/wv npts} {getfield /f/w/wv allocated_pts} {getfield /f/w/wv ypts->table[999]}

// Two X messages a step take two places each step; the tables never
// overflow: the memory mode makes room first.
create xgraph /f/x
addmsg /soma /f/x PLOT Vm *p *red
addmsg /c /f/x X Vm *p
addmsg /c /f/x X Vm *p
reset
step 700
echo {getfield /f/x/p notxpts} {{getfield /f/x/p npts} <= {getfield /f/x/p allocated_pts}}

// The slope of A sin(w t) (A = 1, 5 Hz, dt 0.01 s) against A w cos(w t):
// a difference quotient is within A w^2 dt / 2 of it.
setclock 0 0.01
create funcgen /fg
setfield /fg mode 0 amplitude 2 frequency 5
create xgraph /f/s
addmsg /fg /f/s PLOT output *d *red
setfield /f/s/d do_slope 1
reset
step 100
float w = 2 * 3.14159265358979 * 5
bad = 0
for (k = 1; k < 100; k = k + 1)
  if ({abs {{getfield /f/s/d ypts->table[{k}]} - w * {cos {w * k * 0.01}}}} > w * w * 0.01 / 2)
    bad = bad + 1
  end
end
echo slope {getfield /f/s/d npts} mismatches {bad}

// Squish with a fixed threshold on a slow sine (0.2 Hz): the kept points are original
// points in order, and every dropped point is within ysquish of the last
// point kept before it. The plot /f/q/all (expand) keeps the originals.
create funcgen /slow
setfield /slow mode 0 amplitude 2 frequency 0.2
create xgraph /f/q
addmsg /slow /f/q PLOT output *all *red
addmsg /slow /f/q PLOT output *sq *red
setfield /f/q/all memory_mode expand
setfield /f/q/sq ysquish 0.05
reset
step 1000
int n = {getfield /f/q/sq npts}
step 1
int m = {getfield /f/q/sq npts}
int j = 0
int i
bad = 0
float ref
// j walks the kept points; the 1001st point stays the last one kept.
for (i = 0; i < 1000; i = i + 1)
  if ({getfield /f/q/sq xpts->table[{j}]} == {getfield /f/q/all xpts->table[{i}]})
    if ({getfield /f/q/sq ypts->table[{j}]} != {getfield /f/q/all ypts->table[{i}]})
      bad = bad + 1
    end
    ref = {getfield /f/q/sq ypts->table[{j}]}
    j = j + 1
  else
    if ({abs {{getfield /f/q/all ypts->table[{i}]} - ref}} > 0.05)
      bad = bad + 1
    end
  end
end
echo squish {n} {m < 200} {j == m - 1} {getfield /f/q/sq xpts->table[{m - 1}]} {getfield /f/q/sq auto_mode} mismatches {bad}

// The title shape shows the graph's name, then the title set.
echo {getfield /f/g/title text} {getfield /f/g/title tx} {getfield /f/g/title ty}
setfield /f/g title Potential
echo {getfield /f/g/title text} {getfield /f/g title}

// xsimplot on a real graph refuses a step below 1 and an unknown option with
// its usage line, before it reads any file.
xsimplot /f/g nofile -cell 1 -skip 0
xsimplot /f/g nofile -cell 1 -bogus 3
