// korvale
// rallcalcRm, calcRm and calcCm on a soma with 100 identical branches, each
// of two compartments b (Rm 1e9, Ra 1e7, Cm 2e-12) and its tip t (Rm 2e9,
// Ra 2e7, Cm 3e-12); the soma has Rm 1e8, Cm 1e-11. Expected by hand:
//   cable: tip t: tanh(L_t) with L_t = sqrt(Ra/Rm) = 0.1; seen from b,
//     normalised by G_inf_t/G_inf_b = sqrt(1e16/4e16) = 0.5: B_b =
//     0.5 tanh(0.1); b: (B_b + tanh 0.1)/(1 + B_b tanh 0.1) G_inf_b with
//     G_inf_b = 1e-8 S; total 1/Rm_s + 100 of these = 1.5876311e-07 S.
//   lumped: g_t = 1/(Ra_t + Rm_t), g_b = 1/(Ra_b + 1/(1/Rm_b + g_t)),
//     total 1/Rm_s + 100 g_b = 1.5730270e-07 S.
//   calcCm: 1e-11 + 100 (2e-12 + 3e-12) = 5.1e-10 F.
// A second RAXIAL message from b0 (a tail weight of 2) and one from the
// soma to t0 (a loop) change nothing: each child is visited once.
//   soma alone: 1/Rm = 1e-8 both ways; with one leaf b (Rm 1e9, Ra 1e7):
//   1e-8 + tanh(0.1)/sqrt(1e16) = 1.0996680e-08 and 1e-8 + 1/(1e7 + 1e9)
//   = 1.0990099e-08.
create neutral /c
create compartment /c/soma
setfield /c/soma Rm 1e8 Cm 1e-11 Ra 1
int i
for (i = 0; i < 100; i = i + 1)
    create compartment /c/b{i}
    setfield /c/b{i} Rm 1e9 Ra 1e7 Cm 2e-12
    create compartment /c/t{i}
    setfield /c/t{i} Rm 2e9 Ra 2e7 Cm 3e-12
    addmsg /c/soma /c/b{i} AXIAL previous_state
    addmsg /c/b{i} /c/soma RAXIAL Ra previous_state
    addmsg /c/b{i} /c/t{i} AXIAL previous_state
    addmsg /c/t{i} /c/b{i} RAXIAL Ra previous_state
end
echo rall {rallcalcRm /c/soma}
echo lumped {calcRm /c/soma}
echo Cm {calcCm /c}
addmsg /c/b0 /c/soma RAXIAL Ra previous_state
addmsg /c/soma /c/t0 RAXIAL Ra previous_state
echo rall {rallcalcRm /c/soma}
echo lumped {calcRm /c/soma}
ce /c
echo Cm {calcCm}
ce /
create neutral /one
create compartment /one/soma
setfield /one/soma Rm 1e8
echo alone {rallcalcRm /one/soma} {calcRm /one/soma}
create compartment /one/b
setfield /one/b Rm 1e9 Ra 1e7
addmsg /one/soma /one/b AXIAL previous_state
addmsg /one/b /one/soma RAXIAL Ra previous_state
echo leaf {rallcalcRm /one/soma} {calcRm /one/soma}
echo none {calcCm /nothing} {calcCm /c/soma}
echo {rallcalcRm /nothing} {calcRm /c} {calcRm}
