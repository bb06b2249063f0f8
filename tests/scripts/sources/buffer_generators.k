// korvale
// graded, linear, sigmoid and spike generators, clock 0 period 1. Inputs
// come from the x field of a neutral element. Expected values by hand:
//   graded: v = (input - baseline) * scale (scale 0 taken as 1); with
//     rectify set, v < 0 records nothing but v = 0 is recorded;
//   linear: gain * (input - thresh) = 2 * (3 - 1) = 4;
//   sigmoid: amplitude (tanh(gain (input - thresh)) + 1)/2: input = thresh
//     gives amplitude/2 = 1.5; gain 0.5, input - thresh 1, amplitude 2
//     gives 1 + tanh(0.5) = 1.4621172;
//   spike: input always above thresh; events at least abs_refract - 0.5
//     apart: abs_refract 3 fires at 0, 3, 6; 2.5 at 0, 2, 4, 6.
setclock 0 1
create neutral /src
addtask Simulate /##[CLASS=buffer] -action INIT
addtask Simulate /##[CLASS=buffer] -action PROCESS

// Events held by a buffer, and the newest magnitude.
function events(path)
  int n = {getfield {path} end} - {getfield {path} start}
  if (n < 0)
    n = n + {getfield {path} size}
  end
  if (n == 0)
    return "0"
  end
  return n @ " newest " @ {getfield {path} event[{getfield {path} current}].magnitude}
end

function graded_case(scale)
  create graded /g
  setfield /g baseline 2 rectify 1 scale {scale}
  addmsg /src /g INPUT x
  reset
  float input
  foreach input (1 2 5)
    setfield /src x {input}
    step 1
    echo graded scale {scale} input {input}: events {events /g}
  end
  delete /g
end
graded_case 1
graded_case 0
graded_case 3

// A type-1 message replaces baseline for its step only.
create graded /gb
addmsgdef /gb BASE value -type 1
create neutral /base
setfield /base x 4
addmsg /src /gb INPUT x
addmsg /base /gb BASE x
setfield /src x 5
reset
step 1
echo graded with BASE 4: {events /gb}, baseline field {getfield /gb baseline}
delete /gb

create linear /l
setfield /l gain 2 thresh 1
addmsg /src /l INPUT x
setfield /src x 3
reset
step 3
echo linear: {events /l}
delete /l

create sigmoid /s
setfield /s thresh 0.25 gain 7 amplitude 3
addmsg /src /s INPUT x
setfield /src x 0.25
reset
step 1
echo sigmoid at thresh: {getfield /s state}
setfield /s thresh 1 gain 0.5 amplitude 2
setfield /src x 2
step 1
echo sigmoid: {getfield /s state}
delete /s

function spike_case(refract)
  create spike /k
  setfield /k thresh 0.5 abs_refract {refract} output_amp 2
  addmsg /src /k INPUT x
  setfield /src x 1
  reset
  str line = ""
  int i
  for (i = 0; i < 8; i = i + 1)
    step 1
    line = line @ " " @ {getfield /k state}
  end
  echo spike abs_refract {refract}:{line}
  delete /k
end
spike_case 3
spike_case 2.5

// Without an INPUT message the input reads as 0, which passes thresh 0.
create spike /k0
setfield /k0 output_amp 1
reset
step 1
echo spike without input: {getfield /k0 state}
delete /k0

// CHECK reports of unwired generators.
create graded /g1
create linear /l1
create spike /k1
check
delete /g1
delete /l1
delete /k1

// graded answers the INIT task of every step without a warning, so a long
// run is not stopped by the warning limit.
create graded /g2
addmsg /src /g2 INPUT x
reset
step 30
echo graded after 30 steps: {events /g2}
