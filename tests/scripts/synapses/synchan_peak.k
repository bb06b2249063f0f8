// korvale
// One spike through synchans of gmax 1 nS on a step of 10 us. The unit
// response norm Y peaks at gmax (norm is chosen so) after
//   tpeak = tau1 tau2 ln(tau1/tau2)/(tau1 - tau2), or tau when tau1 = tau2:
// 1.5 ln 3 ms = 1.6479 ms for (1 ms, 3 ms) either way round, 2 ms for (2, 2).
// Each line: peak Gk/gmax (1 within 0.1%), the step that delivers the spike
// and whether the peak lies within 1.5 steps of tpeak after it (the
// stepped response runs about half a step ahead of the continuous one). The spike
// leaves at step 1; a delay of d steps delivers at step
// (int)(d + 0.9) + 1: 1 for no delay, 51 for 0.5 ms, 2 for 0.2 steps.
setclock 0 1e-5
create compartment /c
setfield /c Rm 1e8 Cm 1e-10 Em 0 initVm 0
create spikegen /g
setfield /g thresh -1 abs_refract 10
addmsg /c /g INPUT Vm
addtask Simulate /##[CLASS=synchannel] -action INIT
addtask Simulate /g -action PROCESS
addtask Simulate /##[CLASS=synchannel] -action PROCESS
int n = 0
function channel(t1, t2, delay)
  n = n + 1
  create synchan /s{n}
  setfield /s{n} tau1 {t1} tau2 {t2} gmax 1e-9
  addmsg /g /s{n} SPIKE
  setfield /s{n} synapse[0].delay {delay}
end
channel 1e-3 3e-3 0
channel 3e-3 1e-3 0
channel 2e-3 2e-3 0
channel 1e-3 3e-3 5e-4
channel 1e-3 3e-3 2e-6
reset
int i
int k
float g
str c
for (i = 1; i <= n; i = i + 1)
  addfield /s{i} peak
  addfield /s{i} at
  addfield /s{i} first
  setfield /s{i} peak 0 at 0 first 0
end
for (k = 1; k <= 1000; k = k + 1)
  step
  for (i = 1; i <= n; i = i + 1)
    c = "/s" @ {i}
    g = {getfield {c} Gk}
    if (g > 0 && {getfield {c} first} == 0)
      setfield {c} first {k}
    end
    if (g > {getfield {c} peak})
      setfield {c} peak {g} at {k}
    end
  end
end
float t1
float t2
float tp
for (i = 1; i <= n; i = i + 1)
  c = "/s" @ {i}
  t1 = {getfield {c} tau1}
  t2 = {getfield {c} tau2}
  if (t1 == t2)
    tp = t1
  else
    tp = t1 * t2 * {log {t1 / t2}} / (t1 - t2)
  end
  echo {{getfield {c} peak} / 1e-9} {getfield {c} first} {{abs {{getfield {c} at} - {getfield {c} first} - tp / 1e-5}} < 1.5}
end
