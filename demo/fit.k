// korvale
// A parameter fit: the leak and potassium conductances of a cell, found by
// the conjugate-gradient search (paramtableCG) from a recorded voltage
// trace. The cell is one compartment of 100 pF with a leak (gL, reversal
// -70 mV) and a potassium conductance (gK, reversal -90 mV); a step of
// -50 pA from 10 to 40 ms moves it. Both conductances show in the trace:
// their sum sets the time constant and the size of the step response, their
// ratio the resting potential.
//
// The "recording" here is made by the same model with gL = 5 nS and
// gK = 3 nS, so the search should find those values; with your own data,
// read the trace from a file instead (openfile, readfile).
//
// A search that compares spike shapes (kor2spkShape, spkshapecmp) needs
// kor2spkShape's -maxaccuracy, or the spike times are only found to the
// step; this fit compares the traces point by point and needs neither.
//
// Run it from the demo directory:
//     ../build/korvale -altsimrc ../startup/.simrc -batch -notty fit.k

// Quiet: no line for each run and each step.
silent 2
float dt = 1e-4           // s
setclock 0 {dt}
int NSTEPS = 500          // 50 ms

create compartment /cell
setfield /cell Cm 1e-10 Em -0.07 initVm -0.07
create leakage /cell/K
setfield /cell/K Ek -0.09
addmsg /cell /cell/K VOLTAGE Vm
addmsg /cell/K /cell CHANNEL Gk Ek

// Runs the model with conductances gl and gk (S); the trace goes into the
// table trace (one value a step, in volts).
function run_cell(gl, gk, trace)
  setfield /cell Rm {1 / gl}
  setfield /cell/K Gk {gk}
  setfield /cell inject 0
  reset
  int k
  for (k = 0; k < NSTEPS; k = k + 1)
    if (k == 100)
      setfield /cell inject -5e-11
    end
    if (k == 400)
      setfield /cell inject 0
    end
    step
    setfield {trace} table->table[{k}] {getfield /cell Vm}
  end
end

create table /recorded
call /recorded TABCREATE {NSTEPS} 0 {NSTEPS}
create table /trial
call /trial TABCREATE {NSTEPS} 0 {NSTEPS}
run_cell 5e-9 3e-9 /recorded

// The mismatch of a trial: the sum of squared differences, in mV^2.
function mismatch
  float sum = 0
  float d
  int k
  for (k = 0; k < NSTEPS; k = k + 1)
    d = ({getfield /trial table->table[{k}]} - {getfield /recorded table->table[{k}]}) * 1000
    sum = sum + d * d
  end
  return {sum}
end

// Two multiplicative parameters (type 1), started at 10 nS and 1 nS, each
// searched within a factor of 10 of its start.
create paramtableCG /fit
call /fit TABCREATE 2
initparamCG /fit 0 1 10 10e-9 gL
initparamCG /fit 1 1 10 1e-9 gK
call /fit INITSEARCH
int runs = 0
while (!{getfield /fit done} && runs < 1000)
  run_cell {getfield /fit current[0]} {getfield /fit current[1]} /trial
  call /fit EVALUATE {mismatch}
  call /fit UPDATE_PARAMS
  runs = runs + 1
end
echo "search done after "{runs}" runs"
echo "fitted gL (nS): "{{getfield /fit best[0]} * 1e9}
echo "fitted gK (nS): "{{getfield /fit best[1]} * 1e9}
echo "mismatch (mV^2): "{getfield /fit best_match}
