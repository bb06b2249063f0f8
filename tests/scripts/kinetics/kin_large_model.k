// korvale
// A model too large for the caches: 8000 pools each drained by a reaction
// of its own with no product (kb 0), kf 0.05 (1 + i mod 5) per time, nInit
// 1000, dt 0.1. Each step the reaction sends the loss kf n of the pool's
// count, and the pool's step is exact for a constant loss per molecule, so
// after 20 steps (time 2) n = 1000 e^(-2 kf) for every pool: e^-0.1 times
// 1000 = 904.8374 for kf 0.05, e^-0.5 times 1000 = 606.5307 for kf 0.25.
// Every 97th pool and its reaction run on a clock of twice the step, whose
// ten steps also reach time 2. Each pool is compared with its closed form;
// the first and the last (passes over a large list ask ahead, and their
// last elements are stepped apart) are shown.
setclock 0 0.1
setclock 1 0.2
addtask Simulate /net/##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /net/##[CLASS=concentration] -action PROCESS
int n = 8000
create neutral /net
int i
for (i = 0; i < n; i = i + 1)
  create pool /net/p{i}
  setfield /net/p{i} nInit 1000
  create reac /net/r{i}
  setfield /net/r{i} kf {0.05 * (1 + i % 5)} kb 0
  addmsg /net/p{i} /net/r{i} SUBSTRATE n
  addmsg /net/r{i} /net/p{i} REAC A B
  if (i % 97 == 50)
    useclock /net/p{i} 1
    useclock /net/r{i} 1
  end
end
reset
step 20
int wrong = 0
float want
for (i = 0; i < n; i = i + 1)
  want = 1000 * {exp {-2 * 0.05 * (1 + i % 5)}}
  if ({abs {{getfield /net/p{i} n} - want}} > 1e-6 * want)
    wrong = wrong + 1
  end
end
echo wrong {wrong}
echo {getfield /net/p0 n} {getfield /net/p7999 n}
