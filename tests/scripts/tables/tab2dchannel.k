// korvale
// tab2Dchannel against hand-worked bilinear lookups. Gate X reads V and C1
// (VOLT_C1_INDEX) from tables on V -0.1 0 0.1 (rows) and C1 0 0.5 1
// (columns): A[i][j] = 1 + i + 2 j, B = 2 everywhere. A is linear in the
// grid coordinates, so bilinear lookup is exact: at V 0.05, C1 0.25 (grid
// 1.5, 0.5) A = 1 + 1.5 + 1 = 3.5, and the instantaneous gate is A/B = 1.75;
// Gk = Gbar X = 1.75, Ik = (Ek - V) Gk = (0 - 0.05) 1.75 = -0.0875. Past the
// edges the lookup holds the edge: V 0.5, C1 -1 gives A = 1 + 2 + 0 = 3,
// X = 1.5.
// Without INSTANTX the gate relaxes by exponential Euler with B = 2 and dt
// 0.1: one step from 1.5 towards 1.75 gives 1.75 - 0.25 e^-0.2 = 1.545317
// (Ik = -0.05 X = -0.07726587), five more towards 1.5 give
// 1.5 + 0.0453173 e^-1 = 1.516671.
// CHECK of an element without messages or tables, an unknown index, and
// TABCREATE with too few words; a saved gate comes back from the file, and
// a binary table file restores the entries (A[1][2] = 1 + 1 + 4 = 6, B 2).
maxerrors 50
create compartment /v
create compartment /ca
create tab2Dchannel /c
setfield /c Gbar 1 Ek 0 Xpower 1 Xindex {VOLT_C1_INDEX} instant {INSTANTX}
call /c TABCREATE X 2 -0.1 0.1 2 0 1
int i
int j
for (i = 0; i <= 2; i = i + 1)
  for (j = 0; j <= 2; j = j + 1)
    setfield /c X_A->table[{i}][{j}] {1 + i + 2 * j}
    setfield /c X_B->table[{i}][{j}] 2
  end
end
addmsg /v /c VOLTAGE Vm
addmsg /ca /c CONCEN1 Vm
setclock 0 0.1
addtask Simulate /c -action PROCESS
reset
function at(V, C)
  setfield /v Vm {V}
  setfield /ca Vm {C}
  step 1
  echo X {getfield /c X} Gk {getfield /c Gk} Ik {getfield /c Ik}
end
at 0.05 0.25
at 0.5 -1
setfield /c instant 0
at 0.05 0.25
setfield /v Vm 0.5
setfield /ca Vm -1
step 5
echo relaxed {getfield /c X}
save /c gate.save
setfield /c X 0.1
restore gate.save
echo restored {getfield /c X}
// The binary table file round trip: TABSAVE, an entry changed, TABREAD.
call /c TABSAVE gate.tab
setfield /c X_A->table[1][2] 99
call /c TABREAD gate.tab
echo table {getfield /c X_A->table[1][2]} {getfield /c X_B->table[2][1]}
create tab2Dchannel /bare
setfield /bare Xpower 1 Yindex 7
call /bare TABCREATE Y 2 0 1 2 0 1
call /bare TABCREATE Y 2 0 1 2 0
check
