// korvale
// expthresh and freq_monitor, clock 0 period 1. By hand:
//   expthresh, theta_s 1, theta_0 3, tau_theta 2, a spike recorded at 4:
//     theta_s before it, 3 at 4, then 1 + 2 exp(-(t - 4)/2): 2.2130613 at 5,
//     1.7357589 at 6; with two BUFFER messages the later one is read;
//   freq_monitor: (1/tmin) * sum over events no older than tmin of
//     magnitude * exp(exponent * age): events every step from 1 on, tmin 5,
//     at 10: 6/5 = 1.2; one event of magnitude 1 two steps old, exponent
//     -1, tmin 3: exp(-2)/3 = 0.045111761; CONTINUOUS 4 from 1 on: 4*6/5 =
//     4.8; ZERO_TRIG of 0 on every step, tmin 10: 5 events at 4, 0.5;
//     POSITIVE_TRIG followed by NEGATIVE_TRIG of the same value 1: only the
//     later test counts, no events; WINDOW 2 sets tmin 2: 3/2 = 1.5.
setclock 0 1
create neutral /in
create spike /k
setfield /k thresh 0.5 output_amp 1 abs_refract 100
addmsg /in /k INPUT x
create spike /empty
create expthresh /th
setfield /th theta_s 1 theta_0 3 tau_theta 2
addmsg /empty /th BUFFER name
addmsg /k /th BUFFER name
create expthresh /th_first
setfield /th_first theta_s 1 theta_0 3 tau_theta 2
addmsg /k /th_first BUFFER name
addmsg /empty /th_first BUFFER name
addtask Simulate /k -action PROCESS
addtask Simulate /##[CLASS=device] -action PROCESS
reset
str line = ""
str other = ""
int i
for (i = 0; i < 7; i = i + 1)
  if (i == 4)
    setfield /in x 1
  else
    setfield /in x 0
  end
  step 1
  line = line @ " " @ {getfield /th state}
  other = other @ " " @ {getfield /th_first state}
end
echo expthresh:{line}
echo later buffer empty:{other}

create expthresh /nobuffer
create freq_monitor /fm0
create expthresh /wrong
addmsg /fm0 /wrong BUFFER name
create expthresh /field
addmsg /k /field BUFFER x
check
delete /nobuffer
delete /wrong
delete /field
delete /th
delete /th_first

// One monitor per case, all fed from /in (0 at time 0, 1 from time 1 on)
// or from /zero (always 0).
create neutral /zero
function monitor(path, tmin, exponent)
  create freq_monitor {path}
  setfield {path} tmin {tmin} exponent {exponent}
end
monitor /pos 5 0
addmsg /in /pos POSITIVE_TRIG x
monitor /cont 5 0
addmsg /in /cont CONTINUOUS y
monitor /zero_trig 10 0
addmsg /zero /zero_trig ZERO_TRIG x
monitor /nonzero 10 0
addmsg /zero /nonzero NONZERO_TRIG x
monitor /posneg 5 0
addmsg /in /posneg POSITIVE_TRIG x
addmsg /in /posneg NEGATIVE_TRIG x
monitor /window 5 0
addmsg /in /window POSITIVE_TRIG x
create neutral /two
setfield /two x 2
addmsg /two /window WINDOW x
monitor /decay 3 -1
create neutral /once
addmsg /once /decay NONZERO_TRIG x

setfield /in x 0 y 0
reset
echo after reset: {getfield /pos frequency}
step 1
setfield /in x 1 y 4
setfield /once x 1
step 1
setfield /once x 0
step 2
echo one event two steps old: {getfield /decay frequency}
step 1
echo zero trigger at 4: {getfield /zero_trig frequency}, nonzero trigger of 0: {getfield /nonzero frequency}
step 6
echo at 10: positive {getfield /pos frequency}, continuous {getfield /cont frequency}, positive then negative {getfield /posneg frequency}, window 2 {getfield /window frequency}
