// korvale
// diffamp, calculator, nernst and efield, clock 0 period 1. Expected values
// by hand:
//   diffamp: gain ((plus + PLUS) - (minus + MINUS)) within +-saturation:
//     2 (1 - 0) = 2; 2 ((1 + 3) - (0.5 + 1)) = 5; gain 10 gives 25 -> 10,
//     and -25 -> -10; saturation 0 holds 0;
//   calculator: messages in the order added: (1 + 2) 3 = 9, 1 * 3 + 2 = 5;
//     with clock 1 of period 10 (fires on steps 0, 10, 20) and SUM 1 from
//     output_init 0: 1 1 2 ... 9 10 1 2;
//   nernst: constant = scale 8.6171458e-5 (T + 273.15)/z: T 27, z 1 gives
//     0.0258643631, E = constant ln(100/10) = 0.0595548970; z -1 flips
//     both; T 37 gives 0.0267260777 and 0.0615390681; scale 1e3, z 2 gives
//     12.9321816 and 29.7774485;
//   efield: scale sum(I/r): I 1 at r 2 gives 0.5; with I 3 at r 5 more,
//     0.5 + 0.6 = 1.1, times scale 2 = 2.2; a source on the electrode
//     counts at r 1e-30.
setclock 0 1
setclock 1 10
addtask Simulate /##[CLASS=device] -action PROCESS
create neutral /src

create diffamp /amp
setfield /amp plus 1 minus 0 gain 2
reset
step 1
echo diffamp, saturation 0: {getfield /amp output}
setfield /amp saturation 10
step 1
echo diffamp, no messages: {getfield /amp output}
create neutral /p
create neutral /m
setfield /p x 3
setfield /m x 1
addmsg /p /amp PLUS x
addmsg /m /amp MINUS x
setfield /amp minus 0.5
step 1
echo diffamp with inputs: {getfield /amp output}
setfield /amp gain 10
step 1
echo diffamp above saturation: {getfield /amp output}
setfield /amp gain -10
step 1
echo diffamp below minus saturation: {getfield /amp output}
create neutral /g
setfield /g x 4
addmsg /g /amp GAIN x
step 1
echo gain from GAIN: {getfield /amp gain}
reset
echo diffamp after reset: {getfield /amp output}
delete /amp

setfield /src x 2
create neutral /three
setfield /three x 3
create calculator /c1
setfield /c1 output_init 1
addmsg /src /c1 SUM x
addmsg /three /c1 MULTIPLY x
create calculator /c2
setfield /c2 output_init 1
addmsg /three /c2 MULTIPLY x
addmsg /src /c2 SUM x
reset
step 3
echo calculator SUM then MULTIPLY: {getfield /c1 output}, MULTIPLY then SUM: {getfield /c2 output}
delete /c1
delete /c2

create calculator /acc
setfield /src x 1
addmsg /src /acc SUM x
setfield /acc resetclock 1
str line = ""
int i
reset
for (i = 0; i < 13; i = i + 1)
  step 1
  line = line @ " " @ {getfield /acc output}
end
echo accumulating over clock 1:{line}
setfield /acc resetclock 100
setfield /acc resetclock -1
echo resetclock kept: {getfield /acc resetclock}
setfield /acc output 5
delete /acc

create nernst /n
setfield /n Cin 10 Cout 100 T 27 valency 1 scale 1
reset
echo nernst: constant {getfield /n constant} E {getfield /n E}
setfield /n valency -1
step 1
echo valency set, before reset: constant {getfield /n constant}
reset
echo valency -1: constant {getfield /n constant} E {getfield /n E}
setfield /n valency 1
create neutral /temp
setfield /temp x 37
addmsg /temp /n TEMP x
step 1
echo TEMP 37: constant {getfield /n constant} E {getfield /n E}
delete /n
create nernst /mv
setfield /mv Cin 10 Cout 100 T 27 valency 2 scale 1e3
reset
echo millivolts, z 2: constant {getfield /mv constant} E {getfield /mv E}
create neutral /cin
setfield /cin x 0
addmsg /cin /mv CIN x
setfield /mv valency 0 Cout 0 scale 0
check
delete /mv

create efield /e
setfield /e scale 1
create compartment /s1
setfield /s1 x 2 inject 1
addmsg /s1 /e CURRENT inject 0.0
reset
step 1
echo efield, one source at 2: {getfield /e field}
create compartment /s2
setfield /s2 x 3 y 4 inject 3
addmsg /s2 /e CURRENT inject 0.0
setfield /e scale 2
reset
step 1
echo efield, two sources, scale 2: {getfield /e field}
// Positions count from the next RECALC or RESET on.
setfield /s1 x 1
step 1
echo moved, before RECALC: {getfield /e field}
call /e RECALC
step 1
echo after RECALC: {getfield /e field}
delete /s2
setfield /e scale 1
setfield /s1 x 0 inject 2e-30
reset
step 1
echo source on the electrode: {getfield /e field}

echo UseOldPeristim {UseOldPeristim} UseOldFrequencyMonitor {UseOldFrequencyMonitor}
