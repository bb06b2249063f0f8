// korvale
// Rescaling of prototype children and of elements named on data lines,
// expected values by hand (pi = 3.14159265, lengths in m):
//   pshell, 10 um across, holds shells s0..s3 of thickness -1 um and outer
//   diameters 10, 8, 6, 4 um: shell numbers (10 - dia)/1 = 0, 2, 4, 6. In 6
//   um: outer diameters 6 - n = 6, 4, 2 um, thickness 1 um, s3 (0 um) gone.
//   In 4.4 um: s2 would be 0.4 um across, not more than half its thickness:
//   gone with s3, and s1 (2.4 um) becomes the core, thick 1.2 um.
//   pcyl, 1 um by 1 um: a shell of thickness 0.1 um keeps a tenth of the
//   diameter (0.3 um in 3 um) and takes the length (20 um); a SLAB buffer
//   keeps half the diameter (1.5 um) and a quarter of the length as its
//   thickness (5 um); a pool with a volume keeps its 1 um.
//   cyl, 20 um by 3 um: S = pi l d = 1.8849556e-10 m^2, V = pi/4 l d^2 =
//   1.4137167e-16 m^3. shellpair 0.5: dia 1.5 um, len 0, thick 0. Ca 5.2e-6
//   with thickness 0: B = 5.2e-6/V = 3.6782464e10. Kt 100: Gbar = 100 S =
//   1.8849556e-8 S, surface S.
//   sph: the sphere of 1 um with an hh_channel of 1e-9 S becomes 2 um: the
//   density 1e-9/(pi 1e-12) times pi 4e-12 gives 4e-9 S.
//   /library/dend: the cell root dend made a prototype, the compartment dend
//   with tip below it; x (after "*append_to_cell" back in /cell) is a copy
//   of it, 20 um long, with tip inside, whose Em and
//   initVm are the cell's -0.065.
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
setfield /library/compartment len 1e-5
create compartment /library/pshell
setfield /library/pshell dia 10e-6 len 0
int i
for (i = 0; i < 4; i = i + 1)
  create difshell /library/pshell/s{i}
  setfield /library/pshell/s{i} shape_mode {SHELL} thick -1e-6 dia {10e-6 - 2*i*1e-6} len 0
end
for (i = 1; i < 4; i = i + 1)
  addmsg /library/pshell/s{i-1} /library/pshell/s{i} DIFF_DOWN prev_C thick
end
create compartment /library/pcyl
setfield /library/pcyl dia 1e-6 len 1e-6
create difshell /library/pcyl/pos
setfield /library/pcyl/pos shape_mode {SHELL} thick 0.1e-6 dia 1e-6 len 1e-6
create difbuffer /library/pcyl/slab
setfield /library/pcyl/slab shape_mode {SLAB} thick 0.25e-6 dia 0.5e-6 len 1e-6
create concpool /library/pcyl/pool
setfield /library/pcyl/pool shape_mode {SHELL} vol 1e-18 dia 1e-6 len 1e-6 thick 0
create difshell /library/shellpair
setfield /library/shellpair shape_mode {SHELL}
create Ca_concen /library/Ca
create tabchannel /library/Kt
create compartment /library/sph
setfield /library/sph dia 1e-6 len 0
create hh_channel /library/sph/hh
setfield /library/sph/hh Gbar 1e-9
readcell {getenv TESTDIR}/cell_protos.p /cell
echo six {el /cell/six/#[]} {getfield /cell/six/s0 dia} {getfield /cell/six/s1 dia} {getfield /cell/six/s2 dia} {getfield /cell/six/s2 thick}
echo four {el /cell/four/#[]} {getfield /cell/four/s0 dia} {getfield /cell/four/s1 dia} {getfield /cell/four/s1 thick}
echo pos {getfield /cell/cyl/pos dia} {getfield /cell/cyl/pos thick} {getfield /cell/cyl/pos len}
echo slab {getfield /cell/cyl/slab dia} {getfield /cell/cyl/slab thick} {getfield /cell/cyl/pool dia}
echo pair {getfield /cell/cyl/shellpair dia} {getfield /cell/cyl/shellpair len} {getfield /cell/cyl/shellpair thick}
echo Ca {getfield /cell/cyl/Ca B}
echo Kt {getfield /cell/cyl/Kt Gbar} {getfield /cell/cyl/Kt surface}
echo sph {getfield /cell/sph/hh Gbar}
echo proto {el /library/dend/#[]} {exists /library/dend/dend}
echo x {el /cell/x/#[]} {getfield /cell/x len} {getfield /cell/x/tip Em} {getfield /cell/x/tip initVm}
