// korvale
// cellsheet -curve and -twirl on a prototype of a soma at the origin and a
// dend at (1e-5, 0, 0). Expected by hand:
//   points (0, 0, 0) normal (0, 0, 1) and (1e-5, 0, 0) normal (sin 30, 0,
//   cos 30). Copy 0 sits at the first point: its dend lies on the second
//   point, whose normal is 30 degrees from the first one's (within 10 to
//   60), so the dend turns by -30 degrees in the plane of the dend and the
//   normal, away from +z: (cos 30, 0, -sin 30) 1e-5 = (8.660254e-6, 0,
//   -5e-6). Copy 1 sits at the second point; its dend (2e-5, 0, 0) is
//   nearest to that point again, whose normal is its own: no turn.
//   -twirl 90 turns each copy's dend about z through its soma by an angle
//   in (-90, 90] degrees: its distance from the soma stays 1e-5, its z 0
//   and its x offset is not negative.
create neutral /pc
create compartment /pc/soma
create compartment /pc/dend
setfield /pc/dend x 1e-5
addmsg /pc/soma /pc/dend AXIAL previous_state
addmsg /pc/dend /pc/soma RAXIAL Ra previous_state
sh "printf '0 0 0 0 0 1\n1e-5 0 0 0.5 0 0.8660254\n' > curve.txt"
cellsheet /pc /sheet curve.txt -curve
showfield /sheet/pc[0]/dend x y z
showfield /sheet/pc[1]/dend x y z
randseed 3
cellsheet /pc /tw curve.txt -twirl 90
str c
foreach c (pc[0] pc[1])
    float dx = {getfield /tw/{c}/dend x} - {getfield /tw/{c}/soma x}
    float dy = {getfield /tw/{c}/dend y} - {getfield /tw/{c}/soma y}
    echo {c} {sqrt {dx*dx + dy*dy}} {getfield /tw/{c}/dend z} {dx >= -1e-12}
end
cellsheet /pc /bad[x curve.txt
cellsheet /pc /sheet curve.txt -bogus
