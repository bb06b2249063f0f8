// korvale
// Shell geometry after RESET, by hand (pi = 3.1415926536), for an outer
// diameter of 2 um, thickness 0.2 um and length 10 um (r = 1 um, ri = 0.8 um):
//   SHELL, len 10 um: surf_up = 2 pi r len = 6.283185e-11 m^2,
//     surf_down = 2 pi ri len = 5.026548e-11, vol = pi (r^2 - ri^2) len
//     = 1.130973e-17 m^3
//   SHELL, len 0 (sphere): vol = 4/3 pi (r^3 - ri^3) = 2.044130e-18,
//     surf_up = 4 pi r^2 = 1.256637e-11, surf_down = 4 pi ri^2 = 8.042477e-12
//   SLAB: both faces pi r^2 = 3.141593e-12, vol = pi r^2 thick = 6.283185e-19
//   SHELL with thick >= r: the whole cylinder, surf_down 0, vol pi r^2 len
//     = 3.141593e-17
//   concpool TUBE: pi r^2 len = 3.141593e-17; difshell TUBE keeps its vol (5).
// Face matching: a neighbour of 1.5 um outer diameter has surf_up
// 2 pi 0.75 um len = 4.712389e-11; after a second RESET the shared face of
// both is the smaller one. A DIFF_DOWN from a concpool (which has no faces)
// leaves surf_up as computed.
function shell(path, mode, len, dia, thick)
  create difshell {path}
  setfield {path} shape_mode {mode} len {len} dia {dia} thick {thick} D 1e-10 val 2
end
shell /cyl {SHELL} 10e-6 2e-6 0.2e-6
shell /sph {SHELL} 0 2e-6 0.2e-6
shell /slab {SLAB} 10e-6 2e-6 0.2e-6
shell /full {SHELL} 10e-6 2e-6 1.5e-6
shell /tube {TUBE} 10e-6 2e-6 0.2e-6
setfield /tube vol 5
create concpool /pool
setfield /pool shape_mode {TUBE} len 10e-6 dia 2e-6 thick 0.2e-6
shell /outer {SHELL} 10e-6 2e-6 0.2e-6
shell /inner {SHELL} 10e-6 1.5e-6 0.2e-6
addmsg /inner /outer DIFF_UP prev_C thick
addmsg /outer /inner DIFF_DOWN prev_C thick
shell /nextpool {SHELL} 10e-6 2e-6 0.2e-6
addmsg /pool /nextpool DIFF_DOWN prev_C thick
reset
echo cyl {getfield /cyl surf_up} {getfield /cyl surf_down} {getfield /cyl vol}
echo sph {getfield /sph vol} {getfield /sph surf_up} {getfield /sph surf_down}
echo slab {getfield /slab surf_up} {getfield /slab surf_down} {getfield /slab vol}
echo full {getfield /full surf_down} {getfield /full vol}
echo tube {getfield /tube vol} {getfield /pool vol}
echo first {getfield /outer surf_down} {getfield /inner surf_up} {getfield /outer initialized}
reset
echo matched {getfield /outer surf_down} {getfield /inner surf_up} {getfield /outer initialized}
echo pool_source {getfield /nextpool surf_up}
