//korvale
// A calcium-gated tabchannel created before the Ca_concen it reads starts
// from the same state after RESET solved (chanmodes 0 to 5) and element by
// element: the gate at its steady value for the pool's reset concentration,
// also at the first RESET and after a run has moved the pool.
// Z gate: Zpower 1, Z_conc, table over 0 .. 1 mM in 10 divisions with
// A = 1e5 C (1/s per mM) and B = 1000 /s, so Z infinity = A/B = 100 C; the
// pool's Ca_base 0.5 mM (table entry 5): Z = 0.5 exactly. During the run a
// calcium current of about 17 pA (a constant conductance of 0.1 nS, Ek
// 0.1 V, into I_Ca, B 1e10) raises the pool; the next RESET must still give 0.5.
setclock 0 1e-4
function cell(mode)
  create neutral /c
  create compartment /c/soma
  setfield /c/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
  create tabchannel /c/soma/KCa
  setfield /c/soma/KCa Ek -0.09 Gbar 1e-9 Zpower 1 Z_conc 1
  call /c/soma/KCa TABCREATE Z 10 0 0.001
  int i
  for (i = 0; i <= 10; i = i + 1)
    setfield /c/soma/KCa Z_A->table[{i}] {i * 100} Z_B->table[{i}] 1000
  end
  addmsg /c/soma/KCa /c/soma CHANNEL Gk Ek
  addmsg /c/soma /c/soma/KCa VOLTAGE Vm
  create tabchannel /c/soma/CaL
  setfield /c/soma/CaL Ek 0.1 Gbar 1e-10 Xpower 1
  call /c/soma/CaL TABCREATE X 1 -0.1 0.1
  setfield /c/soma/CaL X_A->table[0] 1000 X_A->table[1] 1000 X_B->table[0] 1000 X_B->table[1] 1000
  addmsg /c/soma /c/soma/CaL VOLTAGE Vm
  addmsg /c/soma/CaL /c/soma CHANNEL Gk Ek
  create Ca_concen /c/soma/Ca
  setfield /c/soma/Ca B 1e10 tau 0.02 Ca_base 5e-4
  addmsg /c/soma/Ca /c/soma/KCa CONCEN Ca
  addmsg /c/soma/CaL /c/soma/Ca I_Ca Ik
  if (mode >= 0)
    create hsolve /c/solve
    setfield /c/solve path /c/##[][TYPE=compartment] chanmode {mode}
    call /c/solve SETUP
  end
  str z = ""
  int run
  for (run = 0; run < 2; run = run + 1)
    reset
    if (mode >= 2)
      call /c/solve HGET /c/soma/KCa
    end
    z = {z} @ " " @ {getfield /c/soma/KCa Z}
    step 100
  end
  if (mode >= 2)
    call /c/solve HGET /c/soma/Ca
  end
  echo mode {mode}: Z after reset{z}, the run raised Ca {{getfield /c/soma/Ca Ca} > 6e-4}
  delete /c
end
int mode
for (mode = -1; mode <= 5; mode = mode + 1)
  cell {mode}
end
