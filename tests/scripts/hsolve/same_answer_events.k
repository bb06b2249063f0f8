//korvale
// Spikes and synaptic events give the same answer solved (chanmodes 0 to 5)
// as element by element under the shipped schedule, whatever the order in
// which the cells were created. The shipped schedule steps synaptic
// channels before the spike generators, so element by element a spike
// reaches a synapse of zero delay at the next step; the solvers, in a task
// of their own before the generators, keep that order.
//
// 1. Refractory period. A compartment held at 0 V (Em and initVm 0) feeds
//    a spikegen of threshold -10 mV, dt 1 ms. The element fires at the
//    first step and then at the first step no more than half a step short
//    of abs_refract after its last spike, every ceil(abs_refract/dt - 1/2)
//    steps, worked by hand: 9.9 ms -> 10, 10 ms -> 10, 10.4 ms -> 10,
//    10.6 ms -> 11, 0 -> every step. Solved (chanmodes 2 to 5 take the
//    generator over) and unsolved the steps of the first spikes must be
//    exactly these.
// 2. Order. /pre (held at 0 V, spikegen threshold -10 mV, abs_refract 1 s:
//    one spike, at the first step) sends SPIKE with delay 1 ms to a synchan
//    (gmax 1 nS, tau1 1 ms, tau2 3 ms, Ek 0) on /post (Rm 1e9, Cm 1e-11,
//    Em -70 mV); dt 0.1 ms. The post cell is solved in each chanmode, the
//    pre cell unsolved or solved in the same chanmode, created before or
//    after the post cell. At steps 15 and 40 the rise of the post Vm above
//    rest must equal the unsolved run's within 2% relative: the solver
//    steps the membrane by backward Euler, the elements by exponential
//    Euler, an error near dt/(2 tau) = 0.5% of the rise (tau 10 ms); a
//    step's shift of the event moves the rise at step 15 by about 20%.
setclock 0 1e-3
function spikes(mode, refract)
  create neutral /r
  create compartment /r/c
  setfield /r/c Rm 1e8 Cm 1e-10 Em 0 initVm 0
  create spikegen /r/c/spike
  setfield /r/c/spike thresh -0.01 abs_refract {refract}
  addmsg /r/c /r/c/spike INPUT Vm
  if (mode >= 0)
    create hsolve /r/solve
    setfield /r/solve path /r/##[][TYPE=compartment] chanmode {mode}
    call /r/solve SETUP
  end
  reset
  str fired = ""
  // A time no spike has: the first spike (at the first step, time 0)
  // shows even with abs_refract 0.
  float last = -1
  int s
  for (s = 1; s <= 25; s = s + 1)
    step 1
    if ({getfield /r/c/spike lastevent} != last)
      fired = {fired} @ " " @ {s}
      last = {getfield /r/c/spike lastevent}
    end
  end
  delete /r
  return {fired}
end
int mode
str refract
str ref
str bad
foreach refract (9.9e-3 10e-3 10.4e-3 10.6e-3 0)
  ref = {spikes -1 {refract}}
  bad = ""
  for (mode = 0; mode <= 5; mode = mode + 1)
    if ({strcmp {spikes {mode} {refract}} {ref}} != 0)
      bad = {bad} @ " mode " @ {mode} @ ":" @ {spikes {mode} {refract}}
    end
  end
  echo refract {refract}:{ref}{bad}
end

setclock 0 1e-4
function pre
  create neutral /pre
  create compartment /pre/c
  setfield /pre/c Rm 1e8 Cm 1e-10 Em 0 initVm 0
  create spikegen /pre/c/spike
  setfield /pre/c/spike thresh -0.01 abs_refract 1
  addmsg /pre/c /pre/c/spike INPUT Vm
end
function post
  create neutral /post
  create compartment /post/c
  setfield /post/c Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
  create synchan /post/c/syn
  setfield /post/c/syn Ek 0 gmax 1e-9 tau1 1e-3 tau2 3e-3
  addmsg /post/c/syn /post/c CHANNEL Gk Ek
  addmsg /post/c /post/c/syn VOLTAGE Vm
end
function solve(cell, mode)
  create hsolve {cell}/solve
  setfield {cell}/solve path {cell}/##[][TYPE=compartment] chanmode {mode}
  call {cell}/solve SETUP
end
float v15
float v40
// mode -1: all elements; pre_first: /pre created first; pre_solved: /pre
// has a solver too.
function network(mode, pre_first, pre_solved)
  if (pre_first)
    pre
    post
  else
    post
    pre
  end
  addmsg /pre/c/spike /post/c/syn SPIKE
  setfield /post/c/syn synapse[0].delay 1e-3
  if (pre_first && pre_solved)
    solve /pre {mode}
  end
  if (mode >= 0)
    solve /post {mode}
  end
  if (!pre_first && pre_solved)
    solve /pre {mode}
  end
  reset
  step 15
  if (mode >= 2)
    call /post/solve HGET /post/c
  end
  v15 = {getfield /post/c Vm}
  step 25
  if (mode >= 2)
    call /post/solve HGET /post/c
  end
  v40 = {getfield /post/c Vm}
  delete /pre
  delete /post
end
// The relative difference of the rises above rest.
function off(x, ref)
  return {abs {({x} - {ref}) / ({ref} + 0.07)}}
end
network -1 1 0
float r15 = {v15}
float r40 = {v40}
echo reference rises {r15 > -0.07 + 1e-9}
int first
int solved
for (first = 0; first <= 1; first = first + 1)
  for (solved = 0; solved <= 1; solved = solved + 1)
    bad = ""
    for (mode = 0; mode <= 5; mode = mode + 1)
      network {mode} {first} {solved}
      if ({off {v15} {r15}} > 0.02 || {off {v40} {r40}} > 0.02)
        bad = {bad} @ " mode " @ {mode} @ " " @ {v15} @ " " @ {v40}
      end
    end
    echo pre created first {first} pre solved {solved}:{bad} ok
  end
end
