// korvale
// The model of spike_network_pass.k: 500 passive cells, each with a synchan
// and a spike generator, every 25th driven by a current to fire, the
// generators reaching 5% of the channels (planarconnect) with delay 0, so
// that the driven cells' spikes set off the others'. With the argument 0
// the channels and generators are stepped by one pass in tree order
// (/net/c[]/#: c[0]/syn, c[0]/spk, c[1]/syn, ...) after the compartments'
// pass; with 1, one pass over the whole network (/net/##[]). Prints every
// synapse's source, and for each channel the first step (from 1) at which
// its Gk is above 0; spikes.txt logs every spike.
int sched = {argv 1}
int N = 500
float dt = 1e-4
setclock 0 {dt}
create neutral /lib
create compartment /lib/c
setfield /lib/c Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07
create synchan /lib/c/syn
setfield /lib/c/syn Ek 0 tau1 1e-3 tau2 3e-3 gmax 5e-9
addmsg /lib/c /lib/c/syn VOLTAGE Vm
addmsg /lib/c/syn /lib/c CHANNEL Gk Ek
create spikegen /lib/c/spk
setfield /lib/c/spk thresh -0.05 abs_refract 3e-3 output_amp 1
addmsg /lib/c /lib/c/spk INPUT Vm
disable /lib
create neutral /net
copy /lib/c /net/c[0] -repeat {N}
int k
for (k = 0; k < N; k = k + 25)
  setfield /net/c[{k}] inject {(0.4 + 0.2 * k / N) * 1e-9}
end
randseed 8251
planarconnect /net/c[]/spk /net/c[]/syn -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.05
syndelay /net/c[]/syn 0
create spikehistory /log
setfield /log filename spikes.txt ident_toggle 1 leave_open 1
addmsg /net/c[]/spk /log SPIKESAVE
addtask Simulate /##[] -action INIT
if (sched == 0)
  addtask Simulate /net/c[] -action PROCESS
  addtask Simulate /net/c[]/# -action PROCESS
else
  addtask Simulate /net/##[] -action PROCESS
end
addtask Simulate /log -action PROCESS
reset
int s
int n
for (k = 0; k < N; k = k + 1)
  n = {getsyncount /net/c[{k}]/syn}
  for (s = 0; s < n; s = s + 1)
    echo syn {k} {getsynsrc /net/c[{k}]/syn {s}}
  end
end
for (k = 0; k < N; k = k + 1)
  addfield /net/c[{k}]/syn first
  setfield /net/c[{k}]/syn first 0
end
str c
for (n = 1; n <= 150; n = n + 1)
  step
  for (k = 0; k < N; k = k + 1)
    c = "/net/c[" @ {k} @ "]/syn"
    if ({getfield {c} first} == 0 && {getfield {c} Gk} > 0)
      setfield {c} first {n}
    end
  end
end
for (k = 0; k < N; k = k + 1)
  echo first {k} {getfield /net/c[{k}]/syn first}
end
