// korvale
// The timetable. Expected values by hand from its rules:
//   method 3, interval 0.25, maxtime 0.8: 0.25 0.5 0.75 1 (the last one past
//     maxtime); played with clock 0 period 0.125, activation is act_val on
//     the steps at those times and 0 on the others;
//   method 4 reads values in file order until one exceeds maxtime, and
//     reports each line without a leading number: 0.5 abc "" 0.2 3 4 with
//     maxtime 2 gives 0.5 0.2 3 and two error lines;
//   two entries 0: activation on the first two steps;
//   TUPDATE 1 with maxjitter 0 only sorts; TUPDATE 2 1 2 0.1 on a method-3
//     table 0.5 1.5 2.5 gives 0.5, 1.0 ... 1.9, 2.5; TUPDATE 3 1 2 3 0 on
//     0.5 3 gives 0.5 1 1.5 2 3; mode 7 changes nothing;
//   statistics over about 10^4 intervals with fixed seeds: exponential of
//     mean m = 0.01 has mean m and CV 1 (standard error of the CV about
//     sqrt(2/N) = 0.014, bound 0.05); gamma of order 3 with dead time
//     d = 0.004 has mean m and variance (m - d)^2/3, no interval below d
//     (standard error of the variance about 2/sqrt(N) relative, bound 8%).
setclock 0 0.125
addtask Simulate /##[CLASS=device] -action PROCESS

function entries(path)
  str line = ""
  int i
  for (i = 0; i < {getfield {path} maxpos}; i = i + 1)
    line = line @ " " @ {getfield {path} timetable[{i}]}
  end
  return line
end

create timetable /reg
setfield /reg method 3 meth_desc1 0.25 maxtime 0.8 act_val 2
call /reg TABFILL
echo method 3:{entries /reg}
str line = ""
int i
reset
for (i = 0; i < 10; i = i + 1)
  step 1
  line = line @ " " @ {getfield /reg activation}
end
echo played:{line}

openfile times.txt w
writefile times.txt 0.5
writefile times.txt abc
writefile times.txt ""
writefile times.txt 0.2
writefile times.txt 3.0
writefile times.txt 4.0
closefile times.txt
create timetable /file
setfield /file method 4 fname times.txt maxtime 2
call /file TABFILL
echo method 4:{entries /file}
setfield /file fname no_such_file.txt
call /file TABFILL
echo after a missing file: allocated {getfield /file allocated}
setfield /file method 0
call /file TABFILL
echo method 0: maxpos {getfield /file maxpos}
// Zero or negative intervals would never reach maxtime.
setfield /file method 3 meth_desc1 0
call /file TABFILL
setfield /file method 1 meth_desc1 -1
call /file TABFILL

create timetable /zeros
call /zeros TABCREATE 3
setfield /zeros timetable[0] 0 timetable[1] 0 timetable[2] 5 act_val 1
reset
line = ""
for (i = 0; i < 3; i = i + 1)
  step 1
  line = line @ " " @ {getfield /zeros activation}
end
echo two entries at 0:{line}
reset
step 1
reset
echo activation after reset: {getfield /zeros activation}
setfield /zeros timetable[6] 1

create timetable /upd
call /upd TABCREATE 3
setfield /upd timetable[0] 2 timetable[1] 1 timetable[2] 3 seed 5
call /upd TUPDATE 1 0 10 0
echo TUPDATE 1, no jitter:{entries /upd}
call /upd TUPDATE 7 0 10
echo TUPDATE 7:{entries /upd}
setfield /upd timetable[0] 0.5 timetable[1] 3 maxpos 2
// The table is full after TABCREATE: the insertion must grow it.
call /upd TUPDATE 3 1 2 3 0
echo TUPDATE 3:{entries /upd}
setfield /upd method 3 meth_desc1 0.1 maxtime 2.6
call /upd TABCREATE 3
setfield /upd timetable[0] 0.5 timetable[1] 1.5 timetable[2] 2.5
call /upd TUPDATE 2 1 2 0.1
echo TUPDATE 2:{entries /upd}
call /upd TUPDATE 2 1 2 0
call /upd TUPDATE 1

function stats(path, m, d, variance, cvbound, varbound)
  int n = {getfield {path} maxpos}
  float sum = 0
  float sum2 = 0
  float least = 1e9
  float prev = 0
  float x
  int k
  for (k = 1; k < n; k = k + 1)
    x = {getfield {path} timetable[{k}]} - {getfield {path} timetable[{k - 1}]}
    sum = sum + x
    sum2 = sum2 + x * x
    if (x < least)
      least = x
    end
  end
  float cvb = {cvbound}
  float varb = {varbound}
  float dead = {d}
  float var0 = {variance}
  float m0 = {m}
  int count = n - 1
  float mean = sum / count
  float var = sum2 / count - mean * mean
  echo {path}: count about 10^4 {count > 9000 && count < 11000}, mean within 3 standard errors {{abs {mean - m0}} < 3 * {sqrt {var0}} / {sqrt {count}}}
  if (cvb > 0)
    echo {path}: CV within {cvb} of 1: {{abs {{sqrt {var}} / mean - 1}} < cvb}
  end
  if (varb > 0)
    echo {path}: variance within {varb}: {{abs {var / var0 - 1}} < varb}, shortest at least d: {least >= dead - 1e-6}
  end
end

create timetable /exp
setfield /exp method 1 meth_desc1 0.01 maxtime 100 seed 1234
call /exp TABFILL
stats /exp 0.01 0 1e-4 0.05 0
create timetable /gam
setfield /gam method 2 meth_desc1 0.01 meth_desc2 0.004 meth_desc3 3 maxtime 100 seed 4321
call /gam TABFILL
stats /gam 0.01 0.004 1.2e-5 0 0.08
