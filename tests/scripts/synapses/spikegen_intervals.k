// korvale
// spikegen under an input held exactly at its threshold (equality fires),
// on a step of dt = 2^-10 s so that every time is exact. A spike is due
// when time + dt/2 >= lastevent + abs_refract, so the interval is the
// smallest whole number of steps not below abs_refract/dt - 1/2, and at
// least one:
//   abs_refract/dt  0  1  2.4  3  3.5  0.6  5
//   interval        1  1  2    3  3    1    5
// RESET sets lastevent = -abs_refract, so the first spike comes at step 1
// and 60 steps hold 1 + floor(59/interval) spikes. Each line: abs_refract
// in steps, the first interval, the count. Then: without an INPUT message
// no spike; a THRESH message above the input stops spikes and leaves the
// field thresh as it was; after RESET the state shows its old value until
// the next PROCESS, which gives output_amp.
float dt = {1.0 / 1024}
setclock 0 {dt}
create spikegen /src
setfield /src thresh 0.25
int n = 0
str r
foreach r (0 1 2.4 3 3.5 0.6 5)
  n = n + 1
  create spikegen /g{n}
  setfield /g{n} thresh 0.25 abs_refract {{r} * dt}
  addmsg /src /g{n} INPUT thresh
  addfield /g{n} steps
  addfield /g{n} first
  addfield /g{n} second
  addfield /g{n} count
  setfield /g{n} steps {r} first 0 second 0 count 0
end
create spikegen /none
setfield /none thresh -1
create spikegen /high
setfield /high thresh 0.25
create spikegen /t
setfield /t thresh 0.3
addmsg /src /high INPUT thresh
addmsg /t /high THRESH thresh
addtask Simulate /##[CLASS=spiking] -action PROCESS
reset
int i
int k
str c
int others = 0
for (k = 1; k <= 60; k = k + 1)
  step
  for (i = 1; i <= n; i = i + 1)
    c = "/g" @ {i}
    if ({getfield {c} state} == 1)
      setfield {c} count {{getfield {c} count} + 1}
      if ({getfield {c} first} == 0)
        setfield {c} first {k}
      elif ({getfield {c} second} == 0)
        setfield {c} second {k}
      end
    end
  end
  others = others + {getfield /none state} + {getfield /high state}
end
for (i = 1; i <= n; i = i + 1)
  c = "/g" @ {i}
  echo {getfield {c} steps} {{getfield {c} second} - {getfield {c} first}} {getfield {c} count}
end
echo spikes without input or above threshold: {others}
echo thresh kept: {getfield /high thresh}
reset
echo state after reset: {getfield /g1 state}
setfield /g1 output_amp 2
step
echo state after a step: {getfield /g1 state}
