// korvale
// A kinetic signalling model: a receptor R binds a ligand L into a complex
// RL, R + L <-> RL, and an enzyme turns a substrate into a product (below),
// counted in molecules (kf 1e-3 per molecule pair per
// second, kb 0.5 per second), run twice: deterministically by the pools and
// reactions themselves (pool, reac), and molecule by molecule by the
// stochastic solver (gsolve), which takes over only the types kpool, kreac
// and kenz that the start-up file makes; plain pool and reac elements are
// left to the deterministic step.
//
// From 1000 R and 1000 L the equilibrium kf nR nL = kb nRL with
// nR = nL = 1000 - nRL gives nRL^2 - 2500 nRL + 10^6 = 0, so nRL = 500.
// The stochastic run fluctuates about that value.
//
// Run it from the demo directory:
//     ../build/korvale -altsimrc ../startup/.simrc -batch -notty kinetics.k
// (the start-up file is needed: it defines kpool and kreac).

float dt = 0.01           // s
setclock 0 {dt}
randseed 4321

// Builds the model under path from the given pool and reaction types.
function binding(path, pooltype, reactype)
  create neutral {path}
  create {pooltype} {path}/R
  create {pooltype} {path}/L
  create {pooltype} {path}/RL
  setfield {path}/R nInit 1000
  setfield {path}/L nInit 1000
  setfield {path}/RL nInit 0
  create {reactype} {path}/bind
  setfield {path}/bind kf 1e-3 kb 0.5
  // The reaction reads its substrates and product ...
  addmsg {path}/R {path}/bind SUBSTRATE n
  addmsg {path}/L {path}/bind SUBSTRATE n
  addmsg {path}/RL {path}/bind PRODUCT n
  // ... and sends each pool its rates (made, lost).
  addmsg {path}/bind {path}/R REAC A B
  addmsg {path}/bind {path}/L REAC A B
  addmsg {path}/bind {path}/RL REAC B A
end

// An enzyme E converts a substrate S into a product P through a complex
// ES, E + S <-> ES -> E + P (k1 per molecule pair per second binds, k2
// per second falls back, k3 per second makes the product), from 100 E and
// 1000 S. Km = (k2 + k3)/k1 = 600 molecules: at first the complex holds
// about E S/(Km + S) = 62 of the 100 enzymes, and P grows at about
// k3 62 = 125 per second, slowing as S is used up.
function enzyme(path, pooltype, enztype)
  create {pooltype} {path}/E
  create {pooltype} {path}/S
  create {pooltype} {path}/P
  setfield {path}/E nInit 100
  setfield {path}/S nInit 1000
  setfield {path}/P nInit 0
  // The enzyme element is made under its enzyme pool, as is usual.
  create {enztype} {path}/E/enz
  setfield {path}/E/enz k1 5e-3 k2 1 k3 2
  // It reads the enzyme pool and its substrate ...
  addmsg {path}/E {path}/E/enz ENZYME n
  addmsg {path}/S {path}/E/enz SUBSTRATE n
  // ... and sends each pool its rates: the enzyme pool gets back what
  // leaves the complex (eA) and loses what binds (B); the substrate gets
  // what falls back (sA) and loses what binds (B); the product gains what
  // the complex makes (pA). The complex itself is the enzyme's nComplex.
  addmsg {path}/E/enz {path}/E REAC eA B
  addmsg {path}/E/enz {path}/S REAC sA B
  addmsg {path}/E/enz {path}/P MM_PRD pA
end

binding /det pool reac
binding /sto kpool kreac
enzyme /det pool enz
enzyme /sto kpool kenz
create gsolve /sto/solver
// Method 3: the next-reaction method (1: direct, 2: first-reaction).
setfield /sto/solver method 3

reset
// 20 s: the deterministic model relaxes at kf (nR + nL) + kb, about 1.5/s.
// Its step takes each reaction's rates from the counts at the step's start,
// an error of the order of dt that halves with the step.
step 10 -time
echo "deterministic P at 10 s: "{getfield /det/P n}
step 10 -time
echo "deterministic RL at 20 s: "{getfield /det/RL n}

// The stochastic model's mean over the next 200 s, sampled every 0.1 s.
float sum = 0
int i
for (i = 0; i < 2000; i = i + 1)
  step 10
  sum = sum + {getfield /sto/RL n}
end
echo "stochastic mean RL: "{sum / 2000}
// Whole molecules move: receptors are neither made nor lost, nor are
// enzymes (free or in the complex); after 220 s every substrate molecule
// has become product.
echo "stochastic R + RL: "{{getfield /sto/R n} + {getfield /sto/RL n}}
echo "stochastic E + ES: "{{getfield /sto/E n} + {getfield /sto/E/enz nComplex}}
echo "stochastic P at 220 s: "{getfield /sto/P n}
