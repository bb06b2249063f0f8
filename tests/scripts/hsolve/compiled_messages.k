//korvale
// Messages into the elements a compiled solver (chanmode 2) took over, and
// the commands that name the solver's slots. Every compartment: Rm 1e9 ohm,
// Cm 1e-11 F, Em -70 mV, dt 0.1 ms. Expected values are one backward-Euler
// step V1 = (V0 + k (inject + Em/Rm))/(1 + dt/(Rm Cm)), k = dt/Cm, worked by
// hand with the fields in single precision:
//  /p1: two INJECT messages (0.1 and 0.2 nA from other compartments' inject
//       fields): both sources are warned about as not solved, and the first
//       message's value is the one used: V1 = -0.06900990099 (0.1 nA); an
//       EREST message is not supported (warning) and Em stays -70 mV.
//  /p2: a tabchannel X^4 with constant rates: its slots by name; Gk is not
//       kept below chanmode 4; HCHANGE of the channel's Ek slot from -0.082
//       to -0.09 changes one field; a sixth compartment index and child 0
//       are refused; HPUT of the compartment after a change of its inject
//       puts 50 pA into its inject slot.
//  /p3: chanmode 3 with 50 pA into c, whose Vm goes out to /src2; the
//       output clock 1 (0.3 ms) writes Vm back on its ticks only, elsewhere
//       the element keeps its last value. Clock 1 fires at steps 1, 4 and 7;
//       V(n+1) = (V(n) + 1e7 (5e-11 - 7e-11))/1.01 from -0.07 gives
//       -0.06950495077 (1), -0.06804901743 (4), -0.06663590288 (7).
maxerrors 100
setclock 0 1e-4
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create compartment /src1
setfield /src1 inject 1e-10 Em -0.05
create compartment /src2
setfield /src2 inject 2e-10

create neutral /p1
create compartment /p1/c
setfield /p1/c Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
addmsg /src1 /p1/c INJECT inject
addmsg /src2 /p1/c INJECT inject
addmsg /src1 /p1/c EREST Em
create hsolve /p1/solve
setfield /p1/solve path /p1/##[][TYPE=compartment] chanmode 2
call /p1/solve SETUP
reset
step 1
echo p1 {getfield /p1/c Vm} {getfield /p1/c Em}

create neutral /p2
create compartment /p2/soma
setfield /p2/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create tabchannel /p2/soma/K
setfield /p2/soma/K Ek -0.082 Gbar 1e-9 Xpower 4
call /p2/soma/K TABCREATE X 1 -0.1 0.1
addmsg /p2/soma /p2/soma/K VOLTAGE Vm
addmsg /p2/soma/K /p2/soma CHANNEL Gk Ek
create hsolve /p2/solve
setfield /p2/solve path /p2/##[][TYPE=compartment] chanmode 2
call /p2/solve SETUP
reset
echo {findsolvefield /p2/solve /p2/soma Vm} {findsolvefield /p2/solve soma inject} {findsolvefield /p2/solve soma/K X}
echo {findsolvefield /p2/solve soma/K Gk}
echo {getsolvecompname /p2/solve 0} {getsolvechildname /p2/solve 1}
echo {getsolvecompname /p2/solve 1}
echo {getsolvechildname /p2/solve 0}
echo {getfield /p2/solve chip[2]}
call /p2/solve HCHANGE 3001 2 -0.082 -0.09
echo {getfield /p2/solve chip[2]}
call /p2/solve HCHANGE 3001 2 -0.082 -0.07
setfield /p2/soma inject 5e-11
echo {getfield /p2/solve chip[1]}
call /p2/solve HPUT /p2/soma
echo {getfield /p2/solve chip[1]}

create neutral /p3
create compartment /p3/c
setfield /p3/c Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 5e-11
addmsg /p3/c /src2 INJECT Vm
create hsolve /p3/solve
setclock 1 3e-4
setfield /p3/solve path /p3/##[][TYPE=compartment] chanmode 3 outclock 1
call /p3/solve SETUP
reset
int i
for (i = 1; i <= 7; i = i + 1)
  step 1
  echo p3 {i} {getfield /p3/c Vm}
end
