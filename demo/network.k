// korvale
// A synaptic network: 200 passive cells on a 20 x 10 grid, 20 um apart, each
// a soma with an excitatory synaptic channel (syn) and a spike detector
// (spike). planarconnect links every cell's spike detector to the synaptic
// channels of its eight neighbours; planardelay gives each synapse the
// conduction delay of its distance at 0.5 m/s, planarweight a weight. A
// current pulse makes the corner cell fire; the spike spreads over the
// grid as a wave, and every spike is written to spikes.txt (spikehistory:
// the sender's path and the time).
//
// Weights multiply the synaptic channel's gmax, which is a conductance in
// siemens: here gmax is 1 nS and a weight of 40 makes 40 nS at the peak.
// (A synchan from a cell file has gmax already scaled by readcell to
// siemens for its compartment: a weight given in nS there, 1e-9, makes a
// silent network.)
//
// Run it from the demo directory (spikes.txt is written in the working
// directory; the tree ignores it there):
//     ../build/korvale -altsimrc ../startup/.simrc -batch -notty network.k

float dt = 50e-6          // s
setclock 0 {dt}
int NX = 20
int NY = 10
float SPACING = 20e-6     // m

// The prototype cell, in /library so that it is not simulated itself.
create neutral /library
create neutral /library/cell
create compartment /library/cell/soma
// A passive membrane: 10 nS leak, 100 pF, resting at -70 mV (tau 10 ms).
setfield /library/cell/soma Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07
create synchan /library/cell/soma/syn
setfield /library/cell/soma/syn Ek 0 gmax 1e-9 tau1 1e-3 tau2 3e-3
addmsg /library/cell/soma /library/cell/soma/syn VOLTAGE Vm
addmsg /library/cell/soma/syn /library/cell/soma CHANNEL Gk Ek
create spikegen /library/cell/soma/spike
// A cell fires once: its refractory period outlasts the run.
setfield /library/cell/soma/spike thresh -0.05 abs_refract 1
addmsg /library/cell/soma /library/cell/soma/spike INPUT Vm

// The grid: /net/cell[0] ... /net/cell[199], x = (i % 20) * 20 um, y = (i / 20) * 20 um.
create neutral /net
createmap /library/cell /net {NX} {NY} -delta {SPACING} {SPACING}

// Each source to the channels within 25 um on each axis, but not its own:
// the eight neighbours (fewer at the edges).
planarconnect /net/cell[]/soma/spike /net/cell[]/soma/syn -relative \
    -sourcemask box -1 -1 1 1 \
    -destmask box -25e-6 -25e-6 25e-6 25e-6 -desthole box -1e-6 -1e-6 1e-6 1e-6 \
    -probability 1
planardelay /net/cell[]/soma/spike -radial 0.5      // m/s
planarweight /net/cell[]/soma/spike -fixed 40

int total = 0
int k
for (k = 0; k < NX * NY; k = k + 1)
  total = total + {getsyncount /net/cell[{k}]/soma/spike}
end
echo "synapses: "{total}
// The synapse from cell 0 to its diagonal neighbour cell 21 (28.3 um away).
int s = {getsynindex /net/cell[0]/soma/spike /net/cell[21]/soma/syn}
echo "delay 0 -> 21 (ms): "{{getfield /net/cell[21]/soma/syn synapse[{s}].delay} * 1000}
echo "weight 0 -> 21: "{getfield /net/cell[21]/soma/syn synapse[{s}].weight}

// The spike times of every cell.
create spikehistory /spikes
setfield /spikes filename spikes.txt ident_toggle 1 leave_open 1
addmsg /net/cell[]/soma/spike /spikes SPIKESAVE

// The stimulus: 1 nA for 5 ms into the corner cell.
create pulsegen /stim
setfield /stim level1 1e-9 width1 5e-3 delay1 1e-3 delay2 1
addmsg /stim /net/cell[0]/soma INJECT output

reset
step 0.1 -time
call /spikes FLUSH

// How many cells fired (one line each in the spike file), and when the last
// one did (each spike detector keeps the time of its last spike).
int nfired = 0
openfile spikes.txt r
while ({strlen {readfile spikes.txt -linemode}} > 0)
  nfired = nfired + 1
end
closefile spikes.txt
float last = 0
float t
for (k = 0; k < NX * NY; k = k + 1)
  t = {getfield /net/cell[{k}]/soma/spike lastevent}
  if (t > last)
    last = t
  end
end
// The corner cell charges towards -70 + 100 mV with tau 10 ms from the
// pulse's start at 1 ms and crosses -50 mV 10 ms ln(1/0.8) = 2.23 ms later.
echo "corner cell fires at (ms): "{{getfield /net/cell[0]/soma/spike lastevent} * 1000}
echo "cells that fired: "{nfired}" of "{NX * NY}
echo "last spike (ms): "{last * 1000}
