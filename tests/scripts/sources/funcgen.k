// korvale
// funcgen waveforms at t = 0, 0.25, 0.5, 0.75, 1 (clock 0 period 0.25),
// frequency 1, amplitude 2, dc_offset 1. By hand:
//   sine, phase 90: 0.5*2*sin(2 pi (t + 1/4)) + 1 = 2 1 0 1 2;
//   square, x = 2t + phase/180, high (D + A = 3) when trunc(x) is even,
//     D = 1 when odd: phase 0 gives 3 3 1 1 3, phase 90 gives 3 1 1 3 3;
//   triangle, f = x - trunc(x): A f + D rising, A (1 - f) + D falling:
//     1 2 3 2 1;
//   constant: the amplitude (2), dc_offset not added.
setclock 0 0.25
addtask Simulate /##[CLASS=device] -action PROCESS
create funcgen /f
setfield /f amplitude 2 dc_offset 1 frequency 1

function wave(mode, phase)
  setfield /f mode {mode} phase {phase}
  str line = ""
  int i
  reset
  for (i = 0; i < 5; i = i + 1)
    step 1
    line = line @ " " @ {getfield /f output}
  end
  echo mode {mode} phase {phase}:{line}
end
wave 0 90
wave 1 0
wave 1 90
wave 2 0
wave 3 0
reset
echo after reset: {getfield /f output}

// A FREQUENCY message overrides the field for its step only: 10 Hz at
// t = 0.025 is a quarter cycle, sin = 1, so the output is A/2 = 1.
setclock 0 0.025
create funcgen /g
setfield /g mode 0 amplitude 2
check
create neutral /src
setfield /src x 10
addmsg /src /g FREQUENCY x
check
reset
step 2
echo with FREQUENCY 10: {getfield /g output} field {getfield /g frequency}
setfield /g mode 3
deletemsg /g 0 -in
check
