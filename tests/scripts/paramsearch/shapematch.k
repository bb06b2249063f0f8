// korvale
// shapematch of sin(2 pi 10 t) and sin(2 pi 10 t + pi/3), sampled at dt
// 1e-4 over 1 s (10 whole periods, 10000 samples): the RMS difference is
// sqrt(1 - cos(pi/3)) = sqrt(0.5) = 0.7071068, and the mean absolute
// difference 2 sin(pi/6) * 2/pi = 2/pi = 0.6366198. The reference is a table
// element, the simulation a text file with a header line (skipped). The same
// trace against itself gives 0; traces of unequal lengths give the
// sample-count message and 1000000; a missing file gives 1000000.
float pi = 3.14159265358979
int i
float t
create table /ref
call /ref TABCREATE 9999 0 0.9999
openfile sim.txt w
writefile sim.txt "/newplot"
for (i = 0; i < 10000; i = i + 1)
  t = i * 1e-4
  setfield /ref table->table[{i}] {sin {2 * pi * 10 * t}}
  writefile sim.txt {t} {sin {2 * pi * 10 * t + pi / 3}}
end
closefile sim.txt
echo {shapematch /ref sim.txt}
echo {shapematch /ref sim.txt -absdev}
echo {shapematch /ref /ref}
create table /short
call /short TABCREATE 10 0 0.001
echo {shapematch /ref /short}
echo {shapematch /ref nosuchfile.txt}
