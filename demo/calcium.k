// korvale
// Calcium under the membrane: two diffusion shells (difshell), a fixed
// buffer (fixbuffer) and a Michaelis-Menten pump (mmpump) in the outer one,
// driven by a calcium current. Concentrations are in mM (= mol/m^3), the
// current in A, volumes in m^3, as the shells assume (Faraday's constant in
// SI units).
//
// A constant influx of 1 pA of Ca2+ (here from a current source; in a cell
// it is a Ca channel's Ik) fills the outer shell; calcium diffuses into the
// inner shell, binds to the buffer and is pumped out. At the steady state
// the pump removes what the current brings, I/(2F) = vmax C/(Kd + C), so
//     C = Kd x/(1 - x),  x = I/(2 F vmax),
// both shells hold that C (the inner one has no other way out) and the
// buffer's bound fraction is C/(C + kBb/kBf).
//
// Run it from the demo directory:
//     ../build/korvale -altsimrc ../startup/.simrc -batch -notty calcium.k

float dt = 1e-5           // s
setclock 0 {dt}
int USERDEF = 3           // shape mode: volume and surfaces given below

create neutral /ca
// The outer shell, under the membrane, and the inner one: 1 um^3 each,
// 1 um thick, exchanging through 1 um^2.
create difshell /ca/outer
setfield /ca/outer shape_mode {USERDEF} vol 1e-18 surf_up 1e-12 surf_down 1e-12 \
    thick 1e-6 D 2e-10 val 2 C 0 Ceq 0 leak 0
create difshell /ca/inner
setfield /ca/inner shape_mode {USERDEF} vol 1e-18 surf_up 1e-12 surf_down 1e-12 \
    thick 1e-6 D 2e-10 val 2 C 0 Ceq 0 leak 0
// Diffusion both ways between them.
addmsg /ca/outer /ca/inner DIFF_DOWN prev_C thick
addmsg /ca/inner /ca/outer DIFF_UP prev_C thick

// The buffer: 0.1 mM in all, Kd = kBb/kBf = 1 uM.
create fixbuffer /ca/outer/buffer
setfield /ca/outer/buffer Btot 0.1 Bfree 0.1 Bbound 0 kBf 1e5 kBb 100
addmsg /ca/outer /ca/outer/buffer CONCEN C
addmsg /ca/outer/buffer /ca/outer BUFFER kBf kBb Bfree Bbound

// The pump: vmax 1e-17 mol/s, Kd 1 uM.
create mmpump /ca/outer/pump
setfield /ca/outer/pump vmax 1e-17 Kd 1e-3
addmsg /ca/outer/pump /ca/outer MMPUMP vmax Kd

// The calcium current, 1 pA into the outer shell (INFLUX: positive current
// brings calcium in).
create pulsegen /ca/current
setfield /ca/current baselevel 1e-12 level1 1e-12 width1 0 delay1 1e9
addmsg /ca/current /ca/outer INFLUX output

reset
step 0.05 -time
echo "outer Ca after 50 ms (uM): "{{getfield /ca/outer C} * 1000}
step 0.95 -time
float c = {getfield /ca/outer C}
echo "outer Ca at 1 s (uM): "{c * 1000}
echo "inner Ca at 1 s (uM): "{{getfield /ca/inner C} * 1000}
echo "buffer bound fraction: "{{getfield /ca/outer/buffer Bbound} / 0.1}
