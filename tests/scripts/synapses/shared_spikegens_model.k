// korvale
// The model of shared_spikegens.k, run by it on one thread and on four
// (KORVALE_THREADS). 600 driven generators, each on a passive compartment
// charged by a constant current (no channel), and 512 receivers, passive
// compartments with a synchan that the driven generators reach (2%), whose
// generators fire when the synaptic drive lifts them over threshold: 1112
// generators stepped one after the other in the last pass, so that the
// step threads share them. A spikehistory logs every spike by path in
// spikes.txt; drive.txt lists each driven generator's current, threshold
// and refractory period for the check of its spike times. With the
// argument 1 each receiver is under its own hsolve (chanmode 2), which then
// detects its spikes: the driven generators' events to the solved channels
// are sent by the main thread.
int hs = 0
if ({argc} > 0)
  hs = {argv 1}
end
int ND = 600
int NR = 512
float dt = 1e-4
setclock 0 {dt}
create neutral /lib
create compartment /lib/d
setfield /lib/d Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07
create spikegen /lib/d/spk
setfield /lib/d/spk thresh -0.05 output_amp 1
addmsg /lib/d /lib/d/spk INPUT Vm
create compartment /lib/r
setfield /lib/r Rm 1e8 Cm 1e-10 Em -0.07 initVm -0.07
create synchan /lib/r/exc
setfield /lib/r/exc Ek 0 tau1 1e-3 tau2 3e-3 gmax 2e-10
addmsg /lib/r /lib/r/exc VOLTAGE Vm
addmsg /lib/r/exc /lib/r CHANNEL Gk Ek
create spikegen /lib/r/spk
setfield /lib/r/spk thresh -0.062 abs_refract 3e-3 output_amp 1
addmsg /lib/r /lib/r/spk INPUT Vm
disable /lib
create neutral /drv
create neutral /rcv
copy /lib/d /drv/c[0] -repeat {ND}
copy /lib/r /rcv/c[0] -repeat {NR}
// Driven generator j: 0.25 to 0.6 nA, a refractory period of 20 to 32
// steps and a quarter step (the period is then the whole number of steps).
int j
float inj
int m
openfile drive.txt w
for (j = 0; j < ND; j = j + 1)
  inj = (0.25 + 0.35 * ((j * 37) % 600) / 600.0) * 1e-9
  m = 20 + (j % 13)
  setfield /drv/c[{j}] inject {inj}
  setfield /drv/c[{j}]/spk abs_refract {(m + 0.25) * dt}
  writefile drive.txt /drv/c[{j}]/spk {inj} {m}
end
closefile drive.txt
randseed 77
planarconnect /drv/c[]/spk /rcv/c[]/exc -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 -probability 0.02
syndelay /rcv/c[]/exc 5e-4
create spikehistory /log
setfield /log filename spikes.txt ident_toggle 1 leave_open 1
addmsg /drv/c[]/spk /log SPIKESAVE
addmsg /rcv/c[]/spk /log SPIKESAVE
if (hs)
  for (j = 0; j < NR; j = j + 1)
    create hsolve /rcv/c[{j}]/solve
    setfield /rcv/c[{j}]/solve path /rcv/c[{j}] chanmode 2
    call /rcv/c[{j}]/solve SETUP
  end
end
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=channel] -action PROCESS
addtask Simulate /##[CLASS=segment][CLASS!=channel] -action PROCESS
addtask Simulate /##[CLASS=hsolver] -action PROCESS
addtask Simulate /##[CLASS!=channel][CLASS!=segment][CLASS!=hsolver] -action PROCESS
reset
step 300
