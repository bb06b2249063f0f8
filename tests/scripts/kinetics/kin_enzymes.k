// korvale
// Enzymes and concentration channels against hand calculations.
// 1. Michaelis-Menten (usecomplex 1), k1 1, k2 2, k3 2: Km = 4; with a
//    buffered enzyme of 10 and a buffered substrate of 4 the rate is
//    10 4 2/(4 + 4) = 10: B = pA = 10, sA = eA = 0, nComplex = 10 4/8 = 5.
//    With k3 0 the rate is 0 and nComplex = E S/(Km + S) = 40/6 = 6.666667
//    (Km = 2), not 0/0.
// 2. Explicit complex (usecomplex 0) with a free enzyme of 10 and the
//    substrate buffered at 4: dC/dt = k1 (10 - C) 4 - (k2 + k3) C = 40 - 8 C,
//    C = 5 (1 - e^-8t), and the product gains k3 C: P(10) = 100 - 10/8
//    = 98.75 (the rates lag a step of 1 ms: within 0.5%).
// 3. usecomplex 2 (ENZYME is the total enzyme, 10) with nComplex 4: the free
//    enzyme is 6, so B = 6 4 k1 = 24 after the first step; with k1 100 and a
//    step of 1 the complex would overshoot and is held at 10.
// 4. concchan, perm 0.1, n 10, substrate pool 100 in volume 2, product pool
//    20 in volume 1: B = 0.1 10 50 = 50, A = 0.1 10 20 = 20; N1' = 120 -
//    1.5 N1, N1(t) = 80 + 20 e^-1.5t, N1(1) = 84.46260 (within 0.1% at dt
//    1e-4), and the concentrations equalise at 40.
// 5. A negative nComplex is refused with an error; ksum follows k2 + k3.
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function pool(path, n, buffered)
  create pool {path}
  setfield {path} nInit {n} slave_enable {4 * buffered}
end
function enzyme(path, k1, k2, k3, use)
  create enz {path}
  setfield {path} k1 {k1} k2 {k2} k3 {k3} usecomplex {use}
end
function wire(e, E, S, P)
  addmsg {E} {e} ENZYME n
  addmsg {S} {e} SUBSTRATE n
  addmsg {e} {E} REAC eA B
  addmsg {e} {S} REAC sA B
  addmsg {e} {P} MM_PRD pA
end
setclock 0 1e-3
create neutral /mm
pool /mm/E 10 1
pool /mm/S 4 1
pool /mm/P 0 0
enzyme /mm/z 1 2 2 1
wire /mm/z /mm/E /mm/S /mm/P
enzyme /mm/z0 1 2 0 1
wire /mm/z0 /mm/E /mm/S /mm/P
reset
step 1
echo mm B {getfield /mm/z B} pA {getfield /mm/z pA} sA {getfield /mm/z sA} eA {getfield /mm/z eA} nComplex {getfield /mm/z nComplex}
echo k3_0 nComplex {getfield /mm/z0 nComplex} B {getfield /mm/z0 B}
delete /mm
create neutral /ex
pool /ex/E 10 0
pool /ex/S 4 1
pool /ex/P 0 0
enzyme /ex/z 1 2 2 0
wire /ex/z /ex/E /ex/S /ex/P
reset
step 10 -time
echo product {getfield /ex/P n}
delete /ex
create neutral /tot
pool /tot/E 10 1
pool /tot/S 4 1
pool /tot/P 0 0
enzyme /tot/z 1 2 2 2
setfield /tot/z nComplexInit 4
wire /tot/z /tot/E /tot/S /tot/P
reset
step 1
echo total B {getfield /tot/z B}
setclock 0 1
setfield /tot/z k1 100
reset
step 1
echo held {getfield /tot/z nComplex}
delete /tot
setclock 0 1e-4
pool /N1 100 0
pool /N2 20 0
setfield /N1 vol 2
create concchan /ch
setfield /ch perm 0.1 n 10
addmsg /N1 /ch SUBSTRATE n vol
addmsg /N2 /ch PRODUCT n vol
addmsg /ch /N1 REAC A B
addmsg /ch /N2 REAC B A
reset
step 1
echo chan B {getfield /ch B} A {getfield /ch A}
reset
step 1 -time
echo N1 {getfield /N1 n}
step 20 -time
echo equal {getfield /N1 Co} {getfield /N2 Co}
enzyme /k 1 2 2 0
setfield /k nComplex 3
setfield /k nComplex -1
setfield /k k2 3
echo nComplex {getfield /k nComplex} ksum {getfield /k ksum}
