// korvale
// A + B <-> C with kf 1, kb 0.1 from A = B = 1, C = 0. At equilibrium
// kf A B = kb C with A = B = 1 - C, so C^2 - 2.1 C + 1 = 0 and
//   C = (2.1 - sqrt(0.41))/2 = 0.7298438.
// Each pool of concentration X gets the reaction's two fluxes as RXN2
// (production, consumption); A + C is conserved by the chemistry and the
// integration keeps it to within the step's error (dt 1e-4, 20 time units).
// The second case is a dimerisation 2A <-> D (two SUBSTRATE messages from A
// give kf A^2): with kf 1, kb 1 from A = 1, D = 0, and A + 2D = 1 conserved,
// the equilibrium A^2 = D = (1 - A)/2 gives A = (-1 + sqrt(9))/4 = 0.5.
setclock 0 1e-4
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function pool(path, c)
  create rxnpool {path}
  setfield {path} vol 1 Dunits 1 units 1 len 1 radius 1 Cinit {c} type 0
end
pool /A 1
pool /B 1
pool /C 0
create reaction /r
setfield /r kf 1 kb 0.1
addmsg /A /r SUBSTRATE Conc
addmsg /B /r SUBSTRATE Conc
addmsg /C /r PRODUCT Conc
addmsg /r /A RXN2 kbprod kfsubs
addmsg /r /B RXN2 kbprod kfsubs
addmsg /r /C RXN2 kfsubs kbprod
pool /M 1
pool /D 0
create reaction /dimer
setfield /dimer kf 1 kb 1
addmsg /M /dimer SUBSTRATE Conc
addmsg /M /dimer SUBSTRATE Conc
addmsg /D /dimer PRODUCT Conc
// Two molecules of M leave for each D made: the message is sent twice.
addmsg /dimer /M RXN2 kbprod kfsubs
addmsg /dimer /M RXN2 kbprod kfsubs
addmsg /dimer /D RXN2 kfsubs kbprod
reset
step 200000
echo C {getfield /C Conc}
echo A {getfield /A Conc}
echo A+C {{getfield /A Conc} + {getfield /C Conc}}
echo M {getfield /M Conc}
echo M+2D {{getfield /M Conc} + 2 * {getfield /D Conc}}
