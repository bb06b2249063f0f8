// korvale
// A passive cable of 10 compartments under the solver in chanmode 0, its
// potentials read back every way a user reads them, each compared with
// backward Euler worked out here by the script itself (the tridiagonal
// system of the compartments solved by forward elimination and back
// substitution in tables /r*, with the fields as the compartments hold them):
//   (1 + k (1/Rm + n/Ra)) V'(i) - (k/Ra) sum V'(neighbours) = V(i) + k (inject(i) + Em/Rm),
//   k = dt/Cm, n the number of neighbours.
// c[3] sends its Vm to a table every step; c[2] gets 20 pA more through an
// INJECT message, so the solver walks its messages every step and its Im is
// the axial current from its neighbours' Vm at the start of the step plus
// that current; c[6] and c[9] send nothing, so that only the solver holds
// their potentials during a run:
//  - getfield after a run, and during one (a script_out reads c[6] every step);
//  - the table's entries (a message out of the cell);
//  - save, then restore after running on: the saved values come back and the
//    run from them repeats the first;
//  - inject changed between runs takes effect at the next step.
setclock 0 1e-4
floatformat %0.17g
int N = 10
int i
create neutral /b
for (i = 0; i < N; i = i + 1)
  create compartment /b/c[{i}]
  setfield /b/c[{i}] Rm 1e9 Cm 1e-11 Ra 1e8 Em -0.065 initVm -0.065
  if (i > 0)
    addmsg /b/c[{i - 1}] /b/c[{i}] AXIAL Vm
    addmsg /b/c[{i}] /b/c[{i - 1}] RAXIAL Ra Vm
  end
end
setfield /b/c[0] inject 1e-10
create compartment /src
setfield /src Rm 1e9 Cm 1e-11 Em -0.065 initVm -0.065 inject 2e-11
addmsg /src /b/c[2] INJECT inject
create hsolve /b/solve
setfield /b/solve path /b/##[][TYPE=compartment] chanmode 0
call /b/solve SETUP
create table /rec
call /rec TABCREATE 200 0 1
setfield /rec step_mode 3
addmsg /b/c[3] /rec INPUT Vm
// /rec2 gets its message from c[6] at the end.
create table /rec2
call /rec2 TABCREATE 20 0 1
setfield /rec2 step_mode 3
create script_out /peek
setfield /peek command peek
addtask Simulate /##[CLASS=membrane] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
addtask Simulate /rec -action PROCESS
addtask Simulate /rec2 -action PROCESS
addtask Simulate /peek -action PROCESS

// The reference: /rv the potentials, /rc and /rd the elimination's
// coefficients, /r1 to /r6 the potentials of c[1] to c[6] after each step.
str t
foreach t (/rv /rc /rd /r1 /r2 /r3 /r6 /seen)
  create table {t}
  call {t} TABCREATE 200 0 1
end
float dt = 1e-4
float Rm = {getfield /b/c[0] Rm}
float Cm = {getfield /b/c[0] Cm}
float Ra = {getfield /b/c[0] Ra}
float Em = {getfield /b/c[0] Em}
float inj = {getfield /b/c[0] inject}
float inj2 = {getfield /src inject}
float k = {dt / Cm}
float e = {k / Ra}
int rsteps = 0
for (i = 0; i < N; i = i + 1)
  setfield /rv table->table[{i}] {getfield /b/c[0] initVm}
end
foreach t (1 2 3 6)
  setfield /r{t} table->table[0] {getfield /rv table->table[{t}]}
end

function refstep
  int j
  float b, d, m, c, dprev, v
  for (j = 0; j < N; j = j + 1)
    b = 1 + k * (1 / Rm + 2 / Ra)
    if (j == 0 || j == N - 1)
      b = 1 + k * (1 / Rm + 1 / Ra)
    end
    d = {getfield /rv table->table[{j}]} + k * Em / Rm
    if (j == 2)
      d = d + k * inj2
    end
    if (j == 0)
      d = d + k * inj
      c = -e / b
      dprev = d / b
    else
      m = b + e * {getfield /rc table->table[{j - 1}]}
      c = -e / m
      dprev = (d + e * {getfield /rd table->table[{j - 1}]}) / m
    end
    setfield /rc table->table[{j}] {c}
    setfield /rd table->table[{j}] {dprev}
  end
  v = {getfield /rd table->table[{N - 1}]}
  setfield /rv table->table[{N - 1}] {v}
  for (j = N - 2; j >= 0; j = j - 1)
    v = {getfield /rd table->table[{j}]} - {getfield /rc table->table[{j}]} * v
    setfield /rv table->table[{j}] {v}
  end
  rsteps = rsteps + 1
  str t
  foreach t (1 2 3 6)
    setfield /r{t} table->table[{rsteps}] {getfield /rv table->table[{t}]}
  end
end

function refsteps(n)
  int n, s
  for (s = 0; s < n; s = s + 1)
    refstep
  end
end

// Within 1e-13 V: the rounding of the two eliminations, far below the
// change of one step (about 1e-7 V here).
function same(x, y)
  float x, y
  return {abs {x - y}} < 1e-13
end

int peeking = 0
int steps = 0
function peek
  steps = steps + 1
  if (peeking)
    setfield /seen table->table[{steps}] {getfield /b/c[6] Vm}
  end
end

refsteps 120
reset
step 50
echo c6 after a run of 50: {same {getfield /b/c[6] Vm} {getfield /r6 table->table[50]}}
// Within 1e-16 A: Im is single precision (about 1e-18 A here), one step's
// change of the axial current about 1e-15 A.
float V1 = {getfield /r1 table->table[49]}
float V2 = {getfield /r2 table->table[49]}
float V3 = {getfield /r3 table->table[49]}
float axial = {(V1 - V2) / Ra + (V3 - V2) / Ra}
echo c2 Im at step 50: {{abs {{getfield /b/c[2] Im} - axial - inj2}} < 1e-16}
int bad = 0
for (i = 0; i < 50; i = i + 1)
  if (!{same {getfield /rec table->table[{i}]} {getfield /r3 table->table[{i + 1}]}})
    bad = bad + 1
  end
end
echo c3 through its message, steps 1 to 50 wrong: {bad}
peeking = 1
step 30
peeking = 0
bad = 0
for (i = 51; i <= 80; i = i + 1)
  if (!{same {getfield /seen table->table[{i}]} {getfield /r6 table->table[{i}]}})
    bad = bad + 1
  end
end
echo c6 read during the run, steps 51 to 80 wrong: {bad}
echo saved: {save /b/##[TYPE=compartment] cable.dat}
step 40
echo c6 after 120: {same {getfield /b/c[6] Vm} {getfield /r6 table->table[120]}}
echo restored: {restore cable.dat}
echo c6 restored to 80: {same {getfield /b/c[6] Vm} {getfield /r6 table->table[80]}}
step 40
echo c6 at 120 again: {same {getfield /b/c[6] Vm} {getfield /r6 table->table[120]}}
echo c9 at 120 again: {same {getfield /b/c[9] Vm} {getfield /rv table->table[9]}}

// No more current: the solver takes the new inject in at its next step.
setfield /b/c[0] inject 0
inj = 0
step 10
refsteps 10
echo c6 10 steps without current: {same {getfield /b/c[6] Vm} {getfield /r6 table->table[130]}}
echo c0 10 steps without current: {same {getfield /b/c[0] Vm} {getfield /rv table->table[0]}}

// A message from c[6] added after SETUP: from then on the solver writes c[6]
// back every step, and the table sees each step's value.
addmsg /b/c[6] /rec2 INPUT Vm
call /rec2 RESET
step 10
refsteps 10
bad = 0
for (i = 0; i < 10; i = i + 1)
  if (!{same {getfield /rec2 table->table[{i}]} {getfield /r6 table->table[{131 + i}]}})
    bad = bad + 1
  end
end
echo c6 through a message added after SETUP, steps 131 to 140 wrong: {bad}
