// korvale
// Spines and random branches, by hand (pi = 3.14159265, CM 0.01 F/m^2):
//   "*add_spines 5 2 1": 2 spines per um of 1 um^2 on dendrites up to 5 um
//   across, as surface only. d1, 10 um by 1 um: S = pi l d = 3.1415927e-11
//   m^2 plus 20 spines of 1e-12: Cm = 0.01 5.1415927e-11 = 5.1415927e-13 F.
//   d2 (10 um across) gets none: Cm = 0.01 pi 1e-5 1e-5 = 3.1415927e-12.
//   "*rand_spines" with frequency 1: one spine compartment per dendrite,
//   its surface counted one spine less: d3 Cm = 0.01 (3.1415927e-11 +
//   19e-12) = 5.0415927e-13. The spine prototype (1 um long, 0.5 um, placed
//   1 um along x) gives spines from their dendrite's end to 1 um along x
//   from it, Cm = 0.01 pi 1e-6 0.5e-6 = 1.5707963e-14; with
//   "*distribute_spines" the spine of d5 ends at the origin.
//   Fixed spines every 4th dendrite starting after 2 (SKIP_COUNT = 4/2):
//   c2, c6 and c10 of c0..c11, named on from spine[3]. The spines attached
//   count of a later file includes all 6 made before.
//   Branches: three orders of one compartment each give 2 + 4 + 8 = 14
//   compartments per tip, indexed in the order they are grown: t1br[0] and
//   its mirror t1br[1] (5 um along the tip's direction, +z), t1br[2..7]
//   grown from t1br[1], then t1br[8..13] from t1br[0]; t1br[13] ends at
//   z = 10 + 5 + 3 + 2 = 20 um and hangs from t1br[8]. The ball has no
//   length (a sphere at its parent's place): the default direction (0.866,
//   0.5, 0)/sqrt(0.999956) = (0.8660190, 0.5000110, 0) puts the end of
//   ballbr[0] at 5 um times that, (4.330095, 2.500055, 0) um, and of its
//   mirror at y = -2.500055 um.
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
create compartment /library/spine
setfield /library/spine dia 0.5e-6 len 1e-6 x 1e-6
readcell {getenv TESTDIR}/cell_spines.p /cell
echo {el /cell/#[]}
echo Cm {getfield /cell/d1 Cm} {getfield /cell/d2 Cm} {getfield /cell/d3 Cm} {getfield /cell/spine[0] Cm}
echo spine0 {getmsg /cell/spine[0] -incoming -source 0} {getfield /cell/spine[0] x} {getfield /cell/spine[0] z} {getfield /cell/spine[0] z0}
echo spine2 {getmsg /cell/spine[2] -incoming -source 0} {getfield /cell/spine[2] x} {getfield /cell/spine[2] z} {getfield /cell/spine[2] z0}
readcell {getenv TESTDIR}/cell_fspines.p /fcell
echo {getmsg /fcell/spine[3] -incoming -source 0} {getmsg /fcell/spine[4] -incoming -source 0} {getmsg /fcell/spine[5] -incoming -source 0}
readcell {getenv TESTDIR}/cell_spines.p /again
readcell {getenv TESTDIR}/cell_branches.p /bcell
echo {getmsg /bcell/t1br[0] -incoming -source 0} {getmsg /bcell/t1br[13] -incoming -source 0} {getfield /bcell/t1br[13] z} {getfield /bcell/t1br[1] z}
echo {getmsg /bcell/t1br[2] -incoming -source 0} {getmsg /bcell/t1br[8] -incoming -source 0}
echo {getfield /bcell/ballbr[0] x} {getfield /bcell/ballbr[0] y} {getfield /bcell/ballbr[1] y} {getfield /bcell/ballbr[0] z}
