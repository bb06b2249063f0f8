// korvale
// Stochastic enzymes never move more molecules than the pools hold.
// 1. Michaelis-Menten, a buffered enzyme of 10 and one free substrate
//    molecule with many expected events per step: at most that molecule
//    moves, so S + P stays 1 and S never falls below 0.
// 2. Two molecules of the substrate per product (two SUBSTRATE messages
//    from one pool of 3): at most floor(3/2) = 1 event, so S ends at 1, P at 1.
// 3. Explicit complex with a huge back rate (k2 1000, dt 1) and a complex of
//    1: the complex can give back at most what it holds, so it never goes
//    negative, and enzyme + complex (9 + 1) and substrate + complex + product
//    (10 + 1 + 0) are conserved.
randseed 4321
setclock 0 1
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function pool(path, n, buffered)
  create pool {path}
  setfield {path} nInit {n} slave_enable {4 * buffered}
end
function wire(e, E, S, P)
  addmsg {E} {e} ENZYME n
  addmsg {S} {e} SUBSTRATE n
  addmsg {e} {E} REAC eA B
  addmsg {e} {S} REAC sA B
  addmsg {e} {P} MM_PRD pA
end
pool /E 10 1
pool /S 1 0
pool /P 0 0
create enz /z
setfield /z k1 1 k2 2 k3 50 usecomplex 1 stoch_flag 1
wire /z /E /S /P
reset
int i
int bad = 0
for (i = 0; i < 20; i = i + 1)
  step 1
  if ({getfield /S n} < 0 || {getfield /S n} + {getfield /P n} != 1)
    bad = bad + 1
  end
end
echo mm S {getfield /S n} P {getfield /P n} bad {bad}
delete /z
delete /S
delete /P
pool /S 3 0
pool /P 0 0
create enz /z
setfield /z k1 1 k2 2 k3 50 usecomplex 1 stoch_flag 1
wire /z /E /S /P
addmsg /S /z SUBSTRATE n
reset
step 5
echo twice S {getfield /S n} P {getfield /P n}
delete /z
delete /S
delete /P
delete /E
pool /E 9 0
pool /S 10 0
pool /P 0 0
create enz /z
setfield /z k1 0.01 k2 1000 k3 1 usecomplex 0 stoch_flag 1 nComplexInit 1
wire /z /E /S /P
reset
bad = 0
for (i = 0; i < 200; i = i + 1)
  step 1
  float c = {getfield /z nComplex}
  if ({c} < 0 || {getfield /E n} + {c} != 10 || {getfield /S n} + {c} + {getfield /P n} != 11)
    bad = bad + 1
  end
end
echo complex bad {bad}
