// korvale
// Two solvers, each reset at the root, both hold every kinetic element.
// Deleting one model (its pool, kreac or kenz together with its own solver,
// or a kreac moved under it) must reach the other solver's lists, whatever
// the order in which the deleted elements go: the other solver says once
// that it waits, and the next reset and deleteall -force read nothing freed
// (the sanitizer run fails on any such read); what one solver lets go of
// stays blocked while the other holds it. After the reset the other model
// runs on: A -> B and the enzyme conserve its 50 molecules.
setclock 0 0.1
function model(path)
  create neutral {path}
  create gsolve {path}/g
  create kpool {path}/A
  create kpool {path}/B
  create kpool {path}/E
  setfield {path}/A nInit 50
  setfield {path}/E nInit 5
  create kreac {path}/r
  setfield {path}/r kf 1
  addmsg {path}/A {path}/r SUBSTRATE n
  addmsg {path}/B {path}/r PRODUCT n
  addmsg {path}/r {path}/A REAC A B
  addmsg {path}/r {path}/B REAC B A
  create kenz {path}/E/z
  setfield {path}/E/z k1 0.01 k2 1 k3 1
  addmsg {path}/E {path}/E/z ENZYME n
  addmsg {path}/A {path}/E/z SUBSTRATE n
  addmsg {path}/E/z {path}/E REAC eA B
  addmsg {path}/E/z {path}/A REAC sA B
  addmsg {path}/E/z {path}/B MM_PRD pA
  setfield {path}/g method 1
end
// what goes: the whole model, its enzyme with the solver, a kreac moved in
function gone(case)
  if ({case} == 1)
    delete /kin
  end
  if ({case} == 2)
    delete /kin/E
    delete /kin/g
  end
  if ({case} == 3)
    create neutral /kin/sub
    move /kin/r /kin/sub
    move /kin/g /kin/sub
    delete /kin/sub
  end
end
int case
for (case = 1; case <= 3; case = case + 1)
  model /kin
  model /other
  reset
  step 5
  gone {case}
  step 5
  reset
  step 20
  echo case {case} other A + B + complex {{getfield /other/A n} + {getfield /other/B n} + {getfield /other/E/z nComplex}}
  deleteall -force
end
