// korvale
// The model of spike_same_step.k: one spike generator that fires at the
// first step and, with delay 0 and weight 1, 200 synchans before it and
// 1000 after it in the one PROCESS pass over the whole tree (/##[]). After
// each of three steps it prints the Gk of every channel, in list order.
float dt = 1e-4
setclock 0 {dt}
int k
create neutral /a
for (k = 0; k < 200; k = k + 1)
  create synchan /a/c[{k}]
end
create compartment /v
setfield /v initVm 0.5
create spikegen /v/s
setfield /v/s thresh 0 abs_refract 1
addmsg /v /v/s INPUT Vm
create neutral /z
for (k = 0; k < 1000; k = k + 1)
  create synchan /z/c[{k}]
end
str c
foreach c ({el /a/c[],/z/c[]})
  setfield {c} tau1 1e-3 tau2 2e-3 gmax 1e-9
  addmsg /v/s {c} SPIKE
  setfield {c} synapse[0].delay 0 synapse[0].weight 1
end
addtask Simulate /##[] -action INIT
addtask Simulate /##[] -action PROCESS
reset
int n
for (n = 1; n <= 3; n = n + 1)
  step
  foreach c ({el /a/c[],/z/c[]})
    echo {n} {c} {getfield {c} Gk}
  end
end
