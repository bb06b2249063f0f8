// korvale
// cellsheet, rotcoord, relposition, randcoord, randcomp and setrandfield on
// small cells built by hand. Expected positions by hand (metres):
//   the prototype /pcell: soma at the origin, dend at (0, 0, 1e-5) joined
//   to it, a channel ch at dend's position.
//   cellsheet with the points (1e-4, 0, 0) normal (0, 0, 1) and (0, 2e-4, 0)
//   normal (1, 0, 0): copies /sheet/pcell[0] and [1]; with -orient the
//   second turns +z onto +x about its point, so its dend is at
//   (1e-5, 2e-4, 0). A file of three numbers per line pairs the lines.
//   -useprototype with one point (5e-5, 6e-5, 7e-5) moves /pcell itself to
//   /one/pcell[0], its dend to z = 8e-5.
//   randcomp with probability 1 returns the first compartment it meets: the
//   root, or the sibling after the path given (the root again after the
//   last sibling).
//   rotcoord by pi/2 about z: (x, y, z) -> (-y, x, z); about the axis
//   (1, 1, 0) by pi: (x, y, z) -> (y, x, -z); about x by pi/2:
//   (x, y, z) -> (x, -z, y); about z through (1e-5, 0, 0): (2e-5, 0, 0) ->
//   (1e-5, 1e-5, 0).
float RM = 1
float RA = 1
float CM = 0.01
create neutral /pcell
create compartment /pcell/soma
create compartment /pcell/dend
setfield /pcell/dend z 1e-5
create hh_channel /pcell/dend/ch
setfield /pcell/dend/ch z 1e-5
addmsg /pcell/soma /pcell/dend AXIAL previous_state
addmsg /pcell/dend /pcell/soma RAXIAL Ra previous_state
sh "printf '1e-4 0 0 0 0 1\n0 2e-4 0 1 0 0\n' > pts.txt"
cellsheet /pcell /sheet pts.txt -orient
echo {el /sheet/#[]}
showfield /sheet/pcell[0]/dend x y z
showfield /sheet/pcell[1]/dend x y z
showfield /sheet/pcell[1]/dend/ch x y z
sh "printf '1e-4 0 0\n0 0 1\n3e-4 0 0\n0 0 1\n' > three.txt"
cellsheet /pcell /three three.txt
echo {el /three/#[]} {getfield /three/pcell[1]/soma x}
cellsheet /pcell /three three.txt
echo {el /three/#[]}
sh "printf '5e-5 6e-5 7e-5 0 0 1\n' > one.txt"
cellsheet /pcell /one one.txt -useprototype
echo {el /one/#[]} {exists /pcell} {getfield /one/pcell/dend z}
cellsheet /nothing /x pts.txt
cellsheet /pcell /x nofile.txt
cellsheet /pcell /nosuch/x pts.txt
// rotations of a cell /rc: soma at (1e-5, 2e-5, 3e-5), dend at (2e-5, 0, 0)
create neutral /rc
create compartment /rc/soma
setfield /rc/soma x 1e-5 y 2e-5 z 3e-5
create hh_channel /rc/soma/ch
setfield /rc/soma/ch x 1e-5 y 2e-5 z 3e-5
create compartment /rc/dend
setfield /rc/dend x 2e-5
addmsg /rc/soma /rc/dend AXIAL previous_state
addmsg /rc/dend /rc/soma RAXIAL Ra previous_state
rotcoord /rc 1.5707963
showfield /rc/soma x y z
showfield /rc/soma/ch x y z
showfield /rc/dend x y z
rotcoord /rc -1.5707963
rotcoord /rc 3.14159265 -axis 1 1 0
showfield /rc/soma x y z
rotcoord /rc 3.14159265 -axis 1 1 0
rotcoord /rc/soma 1.5707963 -x -fixkids
showfield /rc/soma x y z
showfield /rc/soma/ch x y z
showfield /rc/dend x y z
rotcoord /rc/soma -1.5707963 -x -fixkids
rotcoord /rc/dend 1.5707963 -center 1e-5 0 0
showfield /rc/dend x y z
rotcoord /none 1
rotcoord /rc 1 -bogus
relposition /rc/dend 1e-6 0 0
showfield /rc/dend x y
showfield /rc/soma x
relposition /none 1 1 1
randcoord /rc 0
showfield /rc/dend x y
randcoord /none 0.5
// randcomp walks the root and its following siblings
echo {randcomp /rc/soma -probability 1}
echo {randcomp /rc/soma /rc/soma -probability 1}
echo {randcomp /rc/soma /rc/dend -probability 1}
randcomp /rc/soma/ch -probability 1
randcomp /rc/soma -probability 0
randcomp /nothing
// setrandfield: values between low and high
setrandfield /rc/##[TYPE=compartment] Rm -uniform 1 2
echo {{getfield /rc/soma Rm} >= 1 && {getfield /rc/soma Rm} <= 2} {{getfield /rc/dend Rm} >= 1 && {getfield /rc/dend Rm} <= 2} {{getfield /rc/soma Rm} != {getfield /rc/dend Rm}}
setrandfield /rc/##[TYPE=compartment] Cm -exponential 1e-12 3e-12
echo {{getfield /rc/soma Cm} > 0 && {getfield /rc/soma Cm} <= 3e-12}
setrandfield /rc/##[TYPE=compartment] Cm -exponential 1e-12 0
setrandfield /rc/##[TYPE=compartment] Cm
setrandfield /none Cm -uniform 0 1
