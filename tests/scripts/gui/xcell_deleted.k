//korvale
// An xcell whose colours come from a child of each compartment (fieldpath)
// after one of those children, then one of the compartments, is deleted:
// the remaining messages colour their own compartments. Expected values by
// hand: each channel's Gk is set to 10 times its compartment's number plus
// one, later to other values; the colour table holds them at the points of
// their compartments, and a compartment without a channel keeps the colour
// it had. The chain c1-c2-c3 left at the end has two links.
str path = {getenv TESTDIR} @ "/../../../startup ."
setenv SIMPATH {path}
create neutral /cell
int i
for (i = 0; i < 4; i = i + 1)
  create compartment /cell/c{i}
  setfield /cell/c{i} x {i * 0.2} y 0.5
  create hh_channel /cell/c{i}/ch
end
for (i = 1; i < 4; i = i + 1)
  addmsg /cell/c{i - 1} /cell/c{i} AXIAL Vm
  addmsg /cell/c{i} /cell/c{i - 1} RAXIAL Ra Vm
end
create xform /f
create xdraw /f/d
create xcell /f/d/c -path /cell/# -fieldpath ch -field Gk
addtask Simulate /f/d/c -action PROCESS
reset
// (a reset clears the channels' Gk)
for (i = 0; i < 4; i = i + 1)
  setfield /cell/c{i}/ch Gk {10 * i + 1}
end
step 1
echo {getfield /f/d/c npts} {getfield /f/d/c nfield}
echo {getfield /f/d/c color->table[0]} {getfield /f/d/c color->table[1]} {getfield /f/d/c color->table[2]} {getfield /f/d/c color->table[3]}
// the channel of c1 goes: three messages, to points 0, 2 and 3
delete /cell/c1/ch
setfield /cell/c0/ch Gk 2
setfield /cell/c2/ch Gk 22
setfield /cell/c3/ch Gk 33
step 1
echo {getfield /f/d/c npts} {getfield /f/d/c nfield}
echo {getfield /f/d/c color->table[0]} {getfield /f/d/c color->table[2]} {getfield /f/d/c color->table[3]}
echo {getfield /f/d/c fieldref[0]} {getfield /f/d/c fieldref[1]} {getfield /f/d/c fieldref[2]}
// compartment c0 goes with its channel: c1, c2, c3 are points 0, 1, 2
delete /cell/c0
setfield /cell/c3/ch Gk 34
step 1
echo {getfield /f/d/c npts} {getfield /f/d/c nfield} {getfield /f/d/c nlist}
echo {getfield /f/d/c names[0]} {getfield /f/d/c names[2]}
echo {getfield /f/d/c color->table[1]} {getfield /f/d/c color->table[2]}
