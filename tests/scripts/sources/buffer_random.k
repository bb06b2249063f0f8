// korvale
// The random buffer. Each step fires with probability p = rate * dt; the
// number of events in N steps is binomial with mean N p and standard
// deviation sqrt(N p (1 - p)): N 10000, p 0.1 gives 1000 +- 30, so the
// count must lie in [910, 1090]. Amplitudes are uniform on [min_amp,
// max_amp] = [2, 4]: their mean over n events lies within
// 3 (2/sqrt(12))/sqrt(n) of 3. A step with p >= 1 and min_amp = max_amp
// fires without drawing a number, so the shared sequence after 50 such
// steps is the one a fresh seed gives.
setclock 0 0.001
addtask Simulate /##[CLASS=buffer] -action INIT
addtask Simulate /##[CLASS=buffer] -action PROCESS
randseed 4711

create random /r
setfield /r rate 100 min_amp 2 max_amp 4
reset
// Keep every event (a full ring grows instead of dropping its oldest).
setfield /r tmin 1e9
step 10000
int n = {getfield /r end} - {getfield /r start}
echo count within 3 sd: {n >= 910 && n <= 1090}
float sum = 0
int inside = 1
int i
float a
for (i = 1; i <= n; i = i + 1)
  a = {getfield /r event[{i}].magnitude}
  sum = sum + a
  if (a < 2 || a > 4)
    inside = 0
  end
end
echo amplitudes within [2, 4]: {inside}
echo mean amplitude within 3 sd: {{abs {sum / n - 3}} < 3 * 0.57735 / {sqrt {n}}}
delete /r

// p = rate * dt >= 1: an event on every step and no number drawn.
create random /sure
setfield /sure rate 2000 min_amp 1 max_amp 1
randseed 99
reset
setfield /sure tmin 1e9
step 50
float after = {rand 0 1}
randseed 99
echo events on every step: {{getfield /sure end} - {getfield /sure start}}
echo no number drawn: {after == {rand 0 1}}

// reset 0: state latches the last amplitude; RESET sets reset_value.
setfield /sure reset 0 reset_value 7
reset
echo after reset: {getfield /sure state}
step 1
setfield /sure rate 0
step 3
echo latched: {getfield /sure state}
// reset 1: INIT puts reset_value back before each step without an event.
setfield /sure reset 1 reset_value 0
step 1
echo with reset 1: {getfield /sure state}
