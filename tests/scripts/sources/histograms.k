// korvale
// interspike and peristim. Counts by hand from their rules:
//   interspike, binwidth 1, 5 bins, threshold 0, clock 0.5, crossings at
//     2, 4.5 and 12: intervals 2.5 (bin 2) and 7.5 (the last bin, 4);
//     output 7.5; an input held above threshold is one spike, and an input
//     exactly at threshold begins one;
//   triggered: crossings before the trigger (value 0 at 3) do not count;
//     the crossing at 3.4 counts 0.4 in bin 0; SPIKE times 1 2.5 5 3 4
//     count 1.5 (bin 1), 2.5 (bin 2) and 1 (bin 1) whatever the trigger:
//     the time 3, before the previous one, counts nothing;
//   peristim, clock 0.5, binwidth 2.5: 5 steps per bin, a sweep of 25
//     steps; pulses on steps 0, 6, 24, 25 fall in bins 0 1 4 0;
//     binwidth 0.005 on clock 0.001 is 5 steps per bin as well (rounded),
//     so a pulse every step fills each bin with 5;
//   triggered peristim: output 0 for one bin (5 steps) after RESET, then
//     bin 0 without a trigger; a TRIGGER of 0 sets bin 0 at once and a
//     pulse of that step counts there;
//   an INVM crossing and an INSPIKE above threshold in one step add 2; an
//     INSPIKE equal to threshold adds nothing; READTIME 0.012 with binwidth
//     0.005 adds to bin 2, READTIME -0.01 to none.
function table(path)
  str line = ""
  int i
  for (i = 0; i < {getfield {path} num_bins}; i = i + 1)
    line = line @ " " @ {getfield {path} table[{i}]}
  end
  return line
end

setclock 0 0.5
create neutral /v
create interspike /isi
setfield /isi binwidth 1 num_bins 5 threshold 0
addmsg /v /isi INPUT x
addtask Simulate /##[CLASS=device] -action PROCESS
step 1
echo before any reset: allocated {getfield /isi allocated} output {getfield /isi output}
reset
int k
float t
for (k = 0; k < 30; k = k + 1)
  t = k * 0.5
  if (t == 2 || t == 4.5 || t == 12)
    setfield /v x 1
  else
    setfield /v x -1
  end
  step 1
end
echo interspike:{table /isi} output {getfield /isi output}
// Held at threshold from 1 to 3: one spike; again at 5.
setfield /isi reset_mode 1
reset
for (k = 0; k < 12; k = k + 1)
  t = k * 0.5
  if ((t >= 1 && t <= 3) || t == 5)
    setfield /v x 0
  else
    setfield /v x -1
  end
  step 1
end
echo held input:{table /isi}

setclock 0 0.2
create interspike /trig
setfield /trig binwidth 1 num_bins 5 threshold 0 trigger_mode 1
create neutral /tr
create neutral /sp
addmsg /v /trig INPUT x
addmsg /tr /trig TRIGGER x
reset
for (k = 0; k < 20; k = k + 1)
  t = k * 0.2
  setfield /tr x {!(t > 2.9 && t < 3.1)}
  if ((t > 0.9 && t < 1.1) || (t > 3.3 && t < 3.5))
    setfield /v x 1
  else
    setfield /v x -1
  end
  step 1
end
echo triggered:{table /trig} output {getfield /trig output}
delete /trig
create interspike /times
setfield /times binwidth 1 num_bins 5 trigger_mode 1
addmsg /sp /times SPIKE x
reset
float s
foreach s (1 2.5 5 3 4)
  setfield /sp x {s}
  step 1
end
echo SPIKE times 1 2.5 5 3 4:{table /times}
setfield /times num_bins 4 binwidth 0
check
delete /times
delete /isi

setclock 0 0.5
create neutral /pulse
create peristim /psth
setfield /psth binwidth 2.5 num_bins 5 threshold 0.5
addmsg /pulse /psth INSPIKE x
reset
for (k = 0; k < 30; k = k + 1)
  setfield /pulse x {k == 0 || k == 6 || k == 24 || k == 25}
  step 1
end
echo peristim:{table /psth}
delete /psth

setclock 0 0.001
create peristim /fine
setfield /fine binwidth 0.005 num_bins 5 threshold 0.5
addmsg /pulse /fine INSPIKE x
setfield /pulse x 1
reset
step 25
echo binwidth 0.005 on 0.001:{table /fine}
delete /fine

setclock 0 0.5
create peristim /tp
setfield /tp binwidth 2.5 num_bins 5 threshold 0.5 trigger_mode 1 reset_mode 1
create neutral /go
setfield /go x 1
addmsg /pulse /tp INSPIKE x
addmsg /go /tp TRIGGER x
setfield /pulse x 0
reset
str line = ""
for (k = 0; k < 8; k = k + 1)
  step 1
  line = line @ " " @ {getfield /tp bin_index}
end
echo triggered bin positions, no trigger:{line}
setfield /go x 0
setfield /pulse x 1
step 1
setfield /go x 1
echo trigger of 0: bin {getfield /tp bin_index} count {getfield /tp table[0]}
delete /tp

setclock 0 0.001
create peristim /both
setfield /both binwidth 0.005 num_bins 5 threshold 0.5
create neutral /vm
create neutral /rt
addmsg /vm /both INVM x
addmsg /pulse /both INSPIKE x
addmsg /rt /both READTIME x
setfield /rt x 0.012
setfield /vm x 1
setfield /pulse x 1
reset
step 1
echo crossing and pulse, READTIME 0.012:{table /both}
setfield /both reset_mode 1
setfield /rt x -0.01
setfield /vm x 0
setfield /pulse x 0.5
reset
step 1
echo pulse at threshold, READTIME -0.01:{table /both}
setfield /both num_bins 4
check
