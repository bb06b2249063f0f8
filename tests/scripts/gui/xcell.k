//korvale
// The xcell element over cells built by script. Expected values by hand
// from the link rules: a chain a-b-c (a and c talk only to b) gives the
// links (0,1), (1,2); in middle mode both keep their way, codes 0x21 = 33
// (leaf at the to end, branched at the from end) and 0x12 = 18; in end mode
// the first is turned round to (1,0) because a is a leaf, both 0x12. An
// isolated compartment is a self link, code 4. Diameters 10, 2, 2, 2 stand
// out at point 0 (the soma); equal diameters choose none (-1). A path over
// 100 compartments each hearing from the next two makes 197 links: looped.
// Each reset retries the elements whose path built nothing, with the same
// messages.
int i
create neutral /chain
create compartment /chain/a
create compartment /chain/b
create compartment /chain/c
addmsg /chain/a /chain/b AXIAL Vm
addmsg /chain/b /chain/a RAXIAL Ra Vm
addmsg /chain/b /chain/c AXIAL Vm
addmsg /chain/c /chain/b RAXIAL Ra Vm
create xform /f
create xdraw /f/d
create xcell /f/d/m -cellmode middle -path /chain/#
echo {getfield /f/d/m npts} {getfield /f/d/m nlist} {getfield /f/d/m soma}
echo {getfield /f/d/m fromlist[0]} {getfield /f/d/m tolist[0]} {getfield /f/d/m shapelist[0]}
echo {getfield /f/d/m fromlist[1]} {getfield /f/d/m tolist[1]} {getfield /f/d/m shapelist[1]}
create xcell /f/d/e -path /chain/#
echo {getfield /f/d/e fromlist[0]} {getfield /f/d/e tolist[0]} {getfield /f/d/e shapelist[0]}
echo {getfield /f/d/e fromlist[1]} {getfield /f/d/e tolist[1]} {getfield /f/d/e shapelist[1]}
echo {getfield /f/d/e names[2]}

// an isolated compartment
create compartment /lone
create xcell /f/d/i -path /lone
echo {getfield /f/d/i npts} {getfield /f/d/i nlist} {getfield /f/d/i fromlist[0]} {getfield /f/d/i tolist[0]} {getfield /f/d/i shapelist[0]} {getfield /f/d/i soma}

// the soma from the diameters; the cell does not exist yet when the path
// is set, so the first reset builds it
create xcell /f/d/c -path /cell/# -field Vm
echo {getfield /f/d/c npts} {getfield /f/d/c nfield}
create neutral /cell
for (i = 0; i < 4; i = i + 1)
  create compartment /cell/c{i}
  setfield /cell/c{i} dia 2 x {i * 0.2} y 0.5
end
setfield /cell/c0 dia 10
for (i = 1; i < 4; i = i + 1)
  addmsg /cell/c{i - 1} /cell/c{i} AXIAL Vm
  addmsg /cell/c{i} /cell/c{i - 1} RAXIAL Ra Vm
end
addtask Simulate /f/d/c -action PROCESS
reset
echo {getfield /f/d/c npts} {getfield /f/d/c soma} {getfield /f/d/c nfield} {getfield /f/d/c diamin} {getfield /f/d/c diamax}
echo {getfield /f/d/c dia->table[0]} {getfield /f/d/c xpts->table[3]}
// one step: the Vm messages fill the colours, the diameter range follows
// the data (autodia 1)
setfield /cell/c2 Vm 0.25
step 1
echo {getfield /f/d/c color->table[2]} {getfield /f/d/c diamin} {getfield /f/d/c diamax}

// the settings the element answers itself
setfield /f/d/c autocol x
echo {getfield /f/d/c autocol}
setfield /f/d/c autocol Two
echo {getfield /f/d/c autocol}
setfield /f/d/c npts 7
setfield /f/d/c field ""
echo {getfield /f/d/c npts}

// failures
create xcell /f/d/none -path /nothing
echo {getfield /f/d/none npts}
create xcell /f/d/notcompt -path /cell
echo {getfield /f/d/notcompt npts}
create neutral /loop
for (i = 0; i < 100; i = i + 1)
  create compartment /loop/c{i}
end
for (i = 0; i < 98; i = i + 1)
  addmsg /loop/c{i + 1} /loop/c{i} AXIAL Vm
  addmsg /loop/c{i + 2} /loop/c{i} AXIAL Vm
end
create xcell /f/d/l -path /loop/#
echo {getfield /f/d/l npts}

// a copy is refused and the original keeps its cell
copy /f/d/c /f/d/c2
echo {exists /f/d/c2} {getfield /f/d/c npts} {getfield /f/d/c names[1]}
delete /f/d/c
echo {exists /f/d/c}

// colours from elements below the compartments (fieldpath): sub of c0 and
// of c2 map to points 0 and 2; point 1 gets no message and stays 0
create neutral /fp
for (i = 0; i < 3; i = i + 1)
  create compartment /fp/c{i}
end
addmsg /fp/c0 /fp/c1 AXIAL Vm
addmsg /fp/c1 /fp/c0 RAXIAL Ra Vm
addmsg /fp/c1 /fp/c2 AXIAL Vm
addmsg /fp/c2 /fp/c1 RAXIAL Ra Vm
create compartment /fp/c0/sub
create compartment /fp/c2/sub
setfield /fp/c0/sub initVm 0.3
setfield /fp/c2/sub initVm 0.7
create xcell /f/d/fp -path /fp/# -fieldpath sub -field Vm
echo {getfield /f/d/fp npts} {getfield /f/d/fp nfield} {getfield /f/d/fp fieldref[0]} {getfield /f/d/fp fieldref[1]}
addtask Simulate /f/d/fp -action PROCESS
reset
step 1
echo {getfield /f/d/fp color->table[0]} {getfield /f/d/fp color->table[1]} {getfield /f/d/fp color->table[2]}
