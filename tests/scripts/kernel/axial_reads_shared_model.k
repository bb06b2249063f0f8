// korvale
// The model of axial_reads_shared.k: two rings of 1000 passive compartments.
// In ring /prev each compartment reads its neighbours' potentials as they
// were at INIT (AXIAL previous_state, RAXIAL Ra previous_state): no step
// reads what another step of the pass writes, so the ring is one shared
// run. Its compartments start alternately at -0.07 and -0.05 V, so that
// every even one sees two odd neighbours and the other way round, and
// the two potentials follow the recurrence of exponential Euler worked out
// below. In ring /now each compartment reads its neighbours' Vm of this
// very step, so their order counts: it is stepped in list order on any
// number of threads. Prints the formula check and every potential after
// 50 steps of 0.1 ms.
setclock 0 1e-4
int N = 1000
int k
str ring
foreach ring (prev now)
  create neutral /{ring}
  for (k = 0; k < N; k = k + 1)
    create compartment /{ring}/c[{k}]
    setfield /{ring}/c[{k}] Rm 1e8 Cm 1e-10 Ra 1e8 Em -0.06 inject 1e-11 initVm {-0.07 + 0.02 * (k % 2)}
  end
end
str field
for (k = 0; k < N; k = k + 1)
  int next = (k + 1) % N
  addmsg /prev/c[{k}] /prev/c[{next}] AXIAL previous_state
  addmsg /prev/c[{next}] /prev/c[{k}] RAXIAL Ra previous_state
  addmsg /now/c[{k}] /now/c[{next}] AXIAL Vm
  addmsg /now/c[{next}] /now/c[{k}] RAXIAL Ra Vm
end
addtask Simulate /##[] -action INIT
addtask Simulate /##[] -action PROCESS
reset
step 50
// The recurrence, from the fields as stored: G = 1/Rm + 2/Ra, and each
// step V' = Vinf + (V - Vinf) exp(-G dt/Cm) with Vinf = (Em/Rm + inject
// + 2 W/Ra)/G, W the other potential before the step.
float Rm = {getfield /prev/c[0] Rm}
float Cm = {getfield /prev/c[0] Cm}
float Ra = {getfield /prev/c[0] Ra}
float Em = {getfield /prev/c[0] Em}
float I = {getfield /prev/c[0] inject}
float G = 1 / Rm + 2 / Ra
float decay = {exp {-G * 1e-4 / Cm}}
float x = {getfield /prev/c[0] initVm}
float y = {getfield /prev/c[1] initVm}
float xinf
float yinf
int s
for (s = 0; s < 50; s = s + 1)
  xinf = (Em / Rm + I + 2 * y / Ra) / G
  yinf = (Em / Rm + I + 2 * x / Ra) / G
  x = xinf + (x - xinf) * decay
  y = yinf + (y - yinf) * decay
end
float worst = 0
float d
for (k = 0; k < N; k = k + 1)
  if (k % 2 == 0)
    d = {abs {{getfield /prev/c[{k}] Vm} - x}}
  else
    d = {abs {{getfield /prev/c[{k}] Vm} - y}}
  end
  if (d > worst)
    worst = d
  end
end
echo ring prev within 1e-8 V of the recurrence: {worst < 1e-8}
echo the two potentials apart by more than 1 mV still: {{abs {x - y}} > 1e-3}
foreach ring (prev now)
  for (k = 0; k < N; k = k + 1)
    echo {getfield /{ring}/c[{k}] Vm}
  end
end
