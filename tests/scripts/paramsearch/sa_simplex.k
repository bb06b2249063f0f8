// korvale
// Annealing search on f = (x-3)^2 + 10 (y+1)^2, whose minimum 0 lies at
// (3, -1), from the box centres (0, 0) with ranges 10. With inittemp 0 it
// is the plain downhill simplex and must reach best_match < 1e-6 and done 1
// (tolerance 1e-9, testtemp 0). Schedule: annealing_method 2, rate 0.9,
// iterations_per_temp 10 multiplies T by 0.9 on the 10th and 20th
// UPDATE_PARAMS only: 1 -> 0.9 -> 0.81. INITSEARCH with one searched
// parameter is refused.
randseed 4
create paramtableSA /sa
call /sa TABCREATE 2
initparamSA /sa 0 0 10 0 1 x
initparamSA /sa 1 0 10 0 1 y
setfield /sa tolerance 1e-9
call /sa INITSEARCH
int i
float x, y
for (i = 0; i < 2000 && {getfield /sa done} == 0; i = i + 1)
  x = {getfield /sa current[0]}
  y = {getfield /sa current[1]}
  call /sa EVALUATE {(x - 3)*(x - 3) + 10*(y + 1)*(y + 1)}
  call /sa UPDATE_PARAMS
end
echo done {getfield /sa done} small {{getfield /sa best_match} < 1e-6}
float bx = {getfield /sa best[0]}
float by = {getfield /sa best[1]}
echo near {{abs {bx - 3}} < 1e-3} {{abs {by + 1}} < 1e-3}
create paramtableSA /sched
call /sched TABCREATE 2
initparamSA /sched 0 0 1 0 1 a
initparamSA /sched 1 0 1 0 1 b
setfield /sched inittemp 1 annealing_method 2 annealing_rate 0.9 iterations_per_temp 10
call /sched INITSEARCH
for (i = 1; i <= 21; i = i + 1)
  call /sched EVALUATE {i}
  call /sched UPDATE_PARAMS
  if (i == 9 || i == 10 || i == 19 || i == 20 || i == 21)
    echo {i} {getfield /sched temperature}
  end
end
setsearch /sched 0
call /sched INITSEARCH
// Linear decay: T = inittemp (1 - iteration/max_iterations), so with
// inittemp 2 and max_iterations 100 the call that finds iteration 50 sets
// T = 1, and past 100 it stays 0; max_iterations 0 is refused.
create paramtableSA /lin
call /lin TABCREATE 2
initparamSA /lin 0 0 1 0 1 a
initparamSA /lin 1 0 1 0 1 b
setfield /lin inittemp 2 annealing_method 1 max_iterations 100
call /lin INITSEARCH
for (i = 1; i <= 120; i = i + 1)
  call /lin EVALUATE {i}
  call /lin UPDATE_PARAMS
  if (i == 51 || i == 120)
    echo {i} {getfield /lin temperature}
  end
end
setfield /lin max_iterations 0
call /lin UPDATE_PARAMS
