// korvale
// axon and axonlink projections delivering buffered events, with dt = 1 and
// the projections on clock 0 (interval I = 1, tolerance e = 0.1). Each line
// is the target's activation after steps at now = 0, 1, 2, ...
// axon: an event at T reaches a connection of delay d when
// now - latency - T - d lies in [-e, window), window = I - e (duration
// below I/2) or duration - e:
//   event 1 at T = 3, d = 2: once, at now = 5;
//   duration 5: at now = 5..9 (window 4.9), so 1 2 3 4 5;
//   latency 1: once, at now = 6.
// axonlink passes the newest event of a graded buffer (an event of
// magnitude state each step) at once: 2 per step; none while the buffer is
// empty (rectified negative input).
// RESET with delays 1, 3, -2, latency 1, duration 0 on a clock of period
// 0.5: tmax = 3, buffer tmin = 3 + 1 + 0 + 0.5 = 4.5.
// synapseB, weight 0.5, rate 1, scale 0.5, maxweight 1, events of magnitude
// 1 at 1 and 2: the first adds 0.5 and leaves state 0.5; the second adds
// 0.5 + 0.5 e^-1 = 0.683940 (total 1.183940) and leaves
// state = 0.5 e^-1 + 0.5 (1 - 0.5 e^-1) = 0.591970, time 2.
// synapseA, weight 2, one event of magnitude 5 at 1: activation 10,
// state 5, time 1.
setclock 0 1
addtask Simulate /##[CLASS=buffer] -action PROCESS
addtask Simulate /##[CLASS=projection] -action PROCESS
function run(nsteps, path)
  str line = ""
  int i
  setfield {path} activation 0
  reset
  for (i = 0; i < nsteps; i = i + 1)
    step 1
    line = line @ " " @ {getfield {path} activation}
  end
  echo {line}
end

create playback /b
putevent /b 3 1
create axon /a
addmsg /b /a BUFFER name
create tabgate /s
connect /a /s defsynapse
setconn /a:0 delay 2
run 10 /s
setfield /a duration 5
run 11 /s
setfield /a duration 0 latency 1
run 10 /s
delete /a
delete /b

create graded /g
setfield /g rectify 1 state -1
create axonlink /l
addmsg /g /l BUFFER name
create tabgate /s2
connect /l /s2 defsynapse
run 3 /s2
setfield /g state 2
run 3 /s2
delete /l

create axon /r
addmsg /g /r BUFFER name
connect /r /s2 defsynapse
connect /r to /s2
connect /r to /s2
setconn /r:0 delay 1
setconn /r:1 delay 3
setconn /r:2 delay -2
setfield /r latency 1
setclock 1 0.5
useclock /r 1
setclock 0 0.5
reset
echo tmax {getfield /r tmax} tmin {getfield /g tmin}
setclock 0 1
delete /r
delete /g

create playback /b2
putevent /b2 1 1 2 1
create axon /pb
addmsg /b2 /pb BUFFER name
create tabgate /s3
connect /pb /s3 synapseB
setconn /pb:0 weight 0.5 rate 1 scale 0.5 maxweight 1
run 2 /s3
echo state {getconn /pb:0 state} time {getconn /pb:0 time}
run 3 /s3
echo state {getconn /pb:0 state} time {getconn /pb:0 time}

create playback /b3
putevent /b3 1 5
create axon /pa
addmsg /b3 /pa BUFFER name
create tabgate /s4
connect /pa /s4 synapseA
setconn /pa:0 weight 2
run 3 /s4
echo state {getconn /pa:0 state} time {getconn /pa:0 time}
