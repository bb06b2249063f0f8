// korvale
// A frequency monitor and an interspike histogram fed by a random buffer
// firing with probability r dt per step (INIT puts its state back to 0 on
// steps without an event, so each event is a one-step pulse of 1).
//   freq_monitor, window 1 s: the count in one window is binomial with
//     mean r and variance r (1 - r dt); the mean of 100 disjoint windows
//     lies within 3 sqrt(r (1 - r dt)/100) of r = 50.
//   interspike, bins of w = 0.01 s: intervals of a Poisson train at rate r
//     fall in bin k with probability exp(-r k w)(1 - exp(-r w)), the last
//     bin taking the whole tail exp(-r k w); each bin count of N intervals
//     lies within 3 sqrt(N p (1 - p)) of N p. dt = 5e-5 keeps the chance
//     of two events in adjacent steps (which make one spike) small.
setclock 0 0.001
create random /train
setfield /train rate 50 min_amp 1 max_amp 1 reset 1 reset_value 0
create freq_monitor /rate
setfield /rate tmin 1
addmsg /train /rate POSITIVE_TRIG state
addtask Simulate /train -action INIT
addtask Simulate /train -action PROCESS
addtask Simulate /rate -action PROCESS
randseed 2024
reset
float sum = 0
int i
for (i = 0; i < 100; i = i + 1)
  step 1 -time
  sum = sum + {getfield /rate frequency}
end
echo monitor mean within 3 sd of 50: {{abs {sum / 100 - 50}} < 3 * {sqrt {50 * 0.95 / 100}}}
delete /rate

setclock 0 0.00005
create interspike /isi
setfield /isi binwidth 0.01 num_bins 10 threshold 0.5
addmsg /train /isi INPUT state
deletetasks
addtask Simulate /train -action INIT
addtask Simulate /train -action PROCESS
addtask Simulate /isi -action PROCESS
reset
step 100 -time
int n = 0
int k
for (k = 0; k < 10; k = k + 1)
  n = n + {getfield /isi table[{k}]}
end
echo intervals counted, about 5000: {n > 4500 && n < 5500}
float r = 50
float w = 0.01
float p
float expected
for (k = 0; k < 10; k = k + 1)
  if (k < 9)
    p = {exp {-r * k * w}} * (1 - {exp {-r * w}})
  else
    p = {exp {-r * k * w}}
  end
  expected = n * p
  echo bin {k} within 3 sd: {{abs {{getfield /isi table[{k}]} - expected}} < 3 * {sqrt {n * p * (1 - p)}}}
end
