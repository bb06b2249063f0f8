// korvale
// CHECK reports of shells, buffers and pumps, and the pumps' RESET rules:
// a negative len under SHELL is reported twice; two VOLTAGE messages give
// "Too many VOLTAGE msg." once and skip the T_B test; a hillpump's negative
// vmax is reported by CHECK and made positive by RESET; an mmpump of valence
// 0 leaves Ik and mmconst as they are; a fura2 without input has ratio 0.
maxerrors 100
create difshell /s
setfield /s shape_mode {SHELL} len -1 dia 1e-6 thick 0.1e-6 D 1e-10 Ceq 1e-4
create compartment /c
create taupump /tp
setfield /tp T_A 0.01 T_B 0
addmsg /c /tp VOLTAGE Vm
addmsg /c /tp VOLTAGE Vm
create hillpump /hp
setfield /hp vmax -2 Kd 1 Hill 2
create fixbuffer /fb
create mmpump /mp
setfield /mp vmax 1 Kd 1 val 0 Ik 7 mmconst 3
create fura2 /f
check
reset
echo vmax {getfield /hp vmax} Ik {getfield /mp Ik} mmconst {getfield /mp mmconst} ratio {getfield /f ratio}
