// korvale
// A cable of 600 compartments under the solver in chanmode 0, each with a
// channel of constant conductance (an hh_channel without gates), so that
// every row has a channel to sum: enough rows for the step threads to
// share. Every third compartment sends its Vm to its channel, so that only
// those and c[400], which a table records, are written back every step;
// c[2] gets 20 pA through an INJECT message, so the solver walks its
// messages. After 20 steps it prints every
// potential, and how many differ from backward Euler worked out here (the
// tridiagonal system solved by forward elimination and back substitution in
// tables, with the fields as the elements hold them):
//   (1 + k (1/Rm + g + n/Ra)) V'(i) - (k/Ra) sum V'(neighbours)
//       = V(i) + k (inject(i) + Em/Rm + g Ek),   k = dt/Cm.
setclock 0 1e-4
floatformat %0.17g
int N = 600
int steps = 20
int i
create neutral /b
for (i = 0; i < N; i = i + 1)
  create compartment /b/c[{i}]
  setfield /b/c[{i}] Rm 1e9 Cm 1e-11 Ra 1e8 Em -0.065 initVm -0.065
  create hh_channel /b/c[{i}]/g
  setfield /b/c[{i}]/g Ek {-0.09 + 0.0003 * i} Gbar {1e-10 * (1 + (i % 7))} Xpower 0 Ypower 0
  addmsg /b/c[{i}]/g /b/c[{i}] CHANNEL Gk Ek
  if (i % 3 == 0)
    addmsg /b/c[{i}] /b/c[{i}]/g VOLTAGE Vm
  end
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
call /rec TABCREATE 100 0 1
setfield /rec step_mode 3
addmsg /b/c[400] /rec INPUT Vm
addtask Simulate /b/##[CLASS=channel] -action PROCESS
addtask Simulate /b/##[CLASS=hsolver] -action PROCESS
addtask Simulate /rec -action PROCESS
reset
step {steps}

// The reference: /rv the potentials, /rc and /rd the elimination's
// coefficients, /rg and /re each compartment's channel, /r400 the potential
// of c[400] after each step.
str t
foreach t (/rv /rc /rd /rg /re /r400)
  create table {t}
  call {t} TABCREATE {N} 0 1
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
for (i = 0; i < N; i = i + 1)
  setfield /rv table->table[{i}] {getfield /b/c[0] initVm}
  setfield /rg table->table[{i}] {getfield /b/c[{i}]/g Gk}
  setfield /re table->table[{i}] {getfield /b/c[{i}]/g Ek}
end
int s, j
float b, d, m, c, v, g
for (s = 0; s < steps; s = s + 1)
  for (j = 0; j < N; j = j + 1)
    g = {getfield /rg table->table[{j}]}
    b = 1 + k * (1 / Rm + g + 2 / Ra)
    if (j == 0 || j == N - 1)
      b = 1 + k * (1 / Rm + g + 1 / Ra)
    end
    d = {getfield /rv table->table[{j}]} + k * (Em / Rm + g * {getfield /re table->table[{j}]})
    if (j == 2)
      d = d + k * inj2
    end
    if (j == 0)
      d = d + k * inj
      c = -e / b
      d = d / b
    else
      m = b + e * {getfield /rc table->table[{j - 1}]}
      c = -e / m
      d = (d + e * {getfield /rd table->table[{j - 1}]}) / m
    end
    setfield /rc table->table[{j}] {c}
    setfield /rd table->table[{j}] {d}
  end
  v = {getfield /rd table->table[{N - 1}]}
  setfield /rv table->table[{N - 1}] {v}
  for (j = N - 2; j >= 0; j = j - 1)
    v = {getfield /rd table->table[{j}]} - {getfield /rc table->table[{j}]} * v
    setfield /rv table->table[{j}] {v}
  end
  setfield /r400 table->table[{s + 1}] {getfield /rv table->table[400]}
end
int wrong = 0
float x, y
for (i = 0; i < N; i = i + 1)
  x = {getfield /b/c[{i}] Vm}
  y = {getfield /rv table->table[{i}]}
  echo c[{i}] {x}
  if ({abs {x - y}} > 1e-12 * {abs {y}})
    wrong = wrong + 1
  end
end
for (i = 0; i < steps; i = i + 1)
  x = {getfield /rec table->table[{i}]}
  y = {getfield /r400 table->table[{i + 1}]}
  if ({abs {x - y}} > 1e-12 * {abs {y}})
    wrong = wrong + 1
  end
end
echo "moved from rest: "{{getfield /b/c[0] Vm} > -0.064}
echo "potentials and entries unlike backward Euler: "{wrong}
