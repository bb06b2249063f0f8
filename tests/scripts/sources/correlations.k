// korvale
// crosscorr and autocorr on hand-placed spikes, clock 0 period 0.5 (0.25
// for autocorr). By hand:
//   crosscorr, 5 bins of 1: wintime 2.5, zero delay in bin 2 (delays -0.5 up
//     to 0.5); reference spikes at 2 and 10, targets at 2, 7.5, 9.5, 10, 11
//     and 12.5: the reference at 2 is not above wintime and counts nothing;
//     for 10 the delays -2.5 (bin 0), -0.5 and 0 (bin 2), 1 (bin 3) count
//     and +2.5 does not: 1 0 2 1 0, finished on the first step after
//     10 + 2.5; reset_mode 0 adds a second run's counts, reset_mode 1
//     starts again;
//   autocorr, 8 bins of 0.25: wintime 2; spikes at 1 and 1.5 give one
//     count in bin 2 on the first step after 3; with a second input that
//     also spikes at 1, the first spike finished at 3.25 has partners at
//     delay 0 (bin 0, the spike of the same step) and 0.5 (bin 2).
setclock 0 0.5
create neutral /x
create neutral /y
create crosscorr /xc
setfield /xc num_bins 5 binwidth 1 threshold 0.5
addmsg /x /xc XSPIKE x
addmsg /y /xc YSPIKE x
addtask Simulate /##[CLASS=device] -action PROCESS

function histogram(path, field)
  str line = ""
  int i
  for (i = 0; i < {getfield {path} num_bins}; i = i + 1)
    line = line @ " " @ {getfield {path} {field}[{i}]}
  end
  return line
end

function crossrun
  int k
  float t
  reset
  for (k = 0; k <= 26; k = k + 1)
    t = k * 0.5
    setfield /x x {t == 2 || t == 10}
    setfield /y x {t == 2 || t == 7.5 || t == 9.5 || t == 10 || t == 11 || t == 12.5}
    step 1
    if (t == 12.5)
      echo at 12.5:{histogram /xc xcarray}
    end
  end
end
crossrun
echo crosscorr:{histogram /xc xcarray} wintime {getfield /xc wintime} maxspikes {getfield /xc maxspikes}
crossrun
echo second run, reset_mode 0:{histogram /xc xcarray}
setfield /xc reset_mode 1
crossrun
echo reset_mode 1:{histogram /xc xcarray}

// Levels: XSPIKE equal to threshold and YSPIKE equal to 0.5 record
// nothing; a value held above them for three steps records three spikes.
setfield /x x 0.5
setfield /y x 0.5
reset
step 2
echo at the levels: {getfield /xc no1spks} {getfield /xc no2spks}
setfield /x x 0.6
setfield /y x 0.6
step 3
echo held above: {getfield /xc no1spks} {getfield /xc no2spks}

// A span too short for one spike in the rings is refused.
create crosscorr /tiny
setfield /tiny num_bins 5 binwidth 0.0001
addmsg /x /tiny XSPIKE x
reset
step 2
echo tiny: allocated {getfield /tiny allocated}
delete /tiny
delete /xc

setclock 0 0.25
create autocorr /ac
setfield /ac num_bins 8 binwidth 0.25 threshold 0.5
addmsg /x /ac SPIKE x
create autocorr /pair
setfield /pair num_bins 8 binwidth 0.25 threshold 0.5
addmsg /x /pair SPIKE x
addmsg /y /pair SPIKE x
reset
int k
float t
for (k = 0; k <= 13; k = k + 1)
  t = k * 0.25
  setfield /x x {t == 1 || t == 1.5}
  setfield /y x {t == 1}
  step 1
  if (t == 3)
    echo autocorr at 3:{histogram /ac acarray}
  end
end
echo autocorr at 3.25:{histogram /ac acarray} wintime {getfield /ac wintime} maxspikes {getfield /ac maxspikes}
echo pair in one step:{histogram /pair acarray}
