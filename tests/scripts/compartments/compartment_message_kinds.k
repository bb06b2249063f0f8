// korvale
// A compartment's step takes its messages alike whatever kind of field their
// slots read: a plain field of another element or an added (extended) field,
// and with a resting potential delivered by EREST. Rm 1e8 ohm, Cm 1e-10 F,
// 100 steps of 0.1 ms (t = tau = 10 ms); exponential Euler is exact for a
// constant input, V = Vinf (1 - e^(-t/tau)) from 0:
//   /c1, 1e-10 A from the inject field of /src:   Vinf = Rm I = 0.01 V
//     V = 0.01 (1 - e^-1) = 6.3212056e-03
//   /c2, the same current from an added field:    the same value
//   /c3, as /c1 with Em 0.01 V by EREST:          Vinf = 0.02 V
//     V = 0.02 (1 - e^-1) = 1.2642411e-02
//   /c4, a gateless hh_channel (Gk = Gbar = 1e-8 S, Ek 0.05 V), no inject:
//     G = 2e-8 S, Vinf = 0.025 V, tau = Cm/G = 5 ms, t = 2 tau:
//     V = 0.025 (1 - e^-2) = 2.1616618e-02
//   /s1, /s2, /s3: symmetric compartments fed as /c1, /c2 and /c3.
setclock 0 1e-4
create compartment /src
setfield /src inject 1e-10
create neutral /n
addfield /n i
addfield /n e
setfield /n i 1e-10 e 0.01
create compartment /c1
create compartment /c2
create compartment /c3
create compartment /c4
create symcompartment /s1
create symcompartment /s2
create symcompartment /s3
setfield /c1,/c2,/c3,/c4,/s1,/s2,/s3 Rm 1e8 Cm 1e-10 Em 0 initVm 0
addmsg /src /s1 INJECT inject
addmsg /n /s2 INJECT i
addmsg /src /s3 INJECT inject
addmsg /n /s3 EREST e
addmsg /src /c1 INJECT inject
addmsg /n /c2 INJECT i
addmsg /src /c3 INJECT inject
addmsg /n /c3 EREST e
create hh_channel /c4/h
setfield /c4/h Ek 0.05 Gbar 1e-8
addmsg /c4 /c4/h VOLTAGE Vm
addmsg /c4/h /c4 CHANNEL Gk Ek
addtask Simulate /c1,/c2,/c3,/c4,/s1,/s2,/s3 -action PROCESS
addtask Simulate /c4/h -action PROCESS
reset
step 100
echo {getfield /c1 Vm}
echo {getfield /c2 Vm}
echo {getfield /c3 Vm}
echo {getfield /c4 Vm}
echo {getfield /s1 Vm}
echo {getfield /s2 Vm}
echo {getfield /s3 Vm}
