// korvale
// A regular-spiking Izhikevich cell in volts and seconds (the default
// coefficients 40000, 5000, 140; A 20, B 200, C -65 mV, D 8, Vmax 30 mV)
// under a constant inject of 10, stepped for 1 s at dt 10 us. An independent
// classical Runge-Kutta integration of the same equations at the same step
// with the reset checked after each step (python) gives 23 spikes, the
// first at 3.13 ms, and a steady interval of 44.82 ms between the last two;
// both are compared within 1%. state marks a spike until the next INIT; a
// cell with every parameter at its default (A = B = C = D = 0) starts at 0
// after RESET and is driven up to Vmax by coeff0 alone, so it fires too.
// state is read-only.
float dt = 1e-5
setclock 0 {dt}
create izcell /z
setfield /z A 20 B 200 C -0.065 D 8 inject 10
addtask Simulate /z -action INIT
addtask Simulate /z -action PROCESS
reset
echo {getfield /z Vm} {getfield /z u}
int k
int n = 0
float t1 = 0
float t2 = 0
for (k = 1; k <= 100000; k = k + 1)
  step
  if ({getfield /z state} == 1)
    n = n + 1
    t1 = t2
    t2 = {k * dt}
    if (n == 1)
      echo first spike {t2 * 1000}
    end
  end
end
echo spikes {n}
echo interval {(t2 - t1) * 1000}
create izcell /d
setclock 0 1e-6
addtask Simulate /d -action INIT
addtask Simulate /d -action PROCESS
reset
echo {getfield /d Vm}
int first = 0
int second = 0
for (k = 1; k <= 300; k = k + 1)
  step
  if ({getfield /d state} == 1)
    if (first == 0)
      first = k
    else
      second = k
    end
  end
end
echo default cell fires at steps {first} {second}
