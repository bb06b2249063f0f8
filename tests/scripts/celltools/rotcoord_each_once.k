// korvale
// rotcoord turns every element of a cell once, also where the cell's tree is
// reached two ways: a compartment that is an element child of its parent
// compartment and joined to it by axial messages, and a path that matches a
// compartment and its parent. Expected by hand: a quarter turn about z
// through the origin takes (x, y, z) to (-y, x, z); a second turn of the
// same element would give (-x, -y, z).
create compartment /soma
setfield /soma x 1e-5
create hh_channel /soma/Na
setfield /soma/Na x 1e-5
create compartment /soma/dend
setfield /soma/dend x 2e-5
create hh_channel /soma/dend/K
setfield /soma/dend/K x 2e-5
addmsg /soma /soma/dend AXIAL previous_state
addmsg /soma/dend /soma RAXIAL Ra previous_state
rotcoord /soma 1.5707963
echo soma {getfield /soma x} {getfield /soma y}
echo Na {getfield /soma/Na x} {getfield /soma/Na y}
echo dend {getfield /soma/dend x} {getfield /soma/dend y}
echo K {getfield /soma/dend/K x} {getfield /soma/dend/K y}
// both compartments of /c match, and /c/d is also in /c/s's tree
create neutral /c
create compartment /c/s
setfield /c/s x 3e-6
create compartment /c/d
setfield /c/d x 1e-5 z 4e-6
addmsg /c/s /c/d AXIAL previous_state
addmsg /c/d /c/s RAXIAL Ra previous_state
rotcoord /c/#[TYPE=compartment] 1.5707963
echo s {getfield /c/s x} {getfield /c/s y}
echo d {getfield /c/d x} {getfield /c/d y} {getfield /c/d z}
