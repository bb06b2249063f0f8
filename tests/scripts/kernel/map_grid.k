//korvale
// createmap lays copies out on a grid, x fastest: with Nx 3, Ny 2 and unit
// delta, copy k (k = 0..5) has index k at x = k mod 3, y = k div 3. The
// destination /sheet does not exist and is made under the root. A child
// keeps its offset: soma at x 0.25 in /cell is at 1.25 in cell[4] (x 1).
// Delta 0.5 2 with origin 10 -1 on a 2 x 2 map gives x = 10 + 0.5 j,
// y = -1 + 2 i. Repeating the 3 x 2 map warns and replaces all six; a 2 x 2
// map then removes indices 0-3 only and appends its copies after 4 and 5.
create neutral /cell
create neutral /cell/soma
setfield /cell/soma x 0.25
createmap /cell /sheet 3 2
echo {el /sheet/#[]}
echo {getfield /sheet/cell[0] x} {getfield /sheet/cell[0] y} {getfield /sheet/cell[2] x} {getfield /sheet/cell[2] y}
echo {getfield /sheet/cell[3] x} {getfield /sheet/cell[3] y} {getfield /sheet/cell[5] x} {getfield /sheet/cell[5] y}
echo {getfield /sheet/cell[4]/soma x} {getfield /sheet/cell[4]/soma y}
createmap /cell /d2 2 2 -delta 0.5 2 -origin 10 -1
echo {getfield /d2/cell[1] x} {getfield /d2/cell[1] y} {getfield /d2/cell[3] x} {getfield /d2/cell[3] y}
createmap /cell /sheet 3 2
echo {el /sheet/#[]}
createmap /cell /sheet 2 2
echo {el /sheet/#[]}
echo {getfield /sheet/cell[5] x} {getfield /sheet/cell[3] x} {getfield /sheet/cell[3] y}
