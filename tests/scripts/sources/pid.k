// korvale
// The PID controller. One step by hand (dt 1, cmd 1, sns 0, gain 5,
// tau_i 1, tau_d 0.2): e = 1, e_deriv = (1 - 0)/1 = 1, increment
// 0.5 (1 + 0) = 0.5, output 5 (1 + 0.2 + 0.5) = 8.5. A second step without
// INIT keeps e_previous 0: e_deriv 1, integral 1, output 5 (1 + 0.2 + 1) =
// 11. RESET keeps e (1), so a run with INIT before each PROCESS has
// e_previous = 1 from its first step on: e_deriv 0, increments 1, and after
// two steps integral 2 and output 5 (1 + 0 + 2) = 15.
// With saturation 1 the output is held at 1 and the step's increment is
// taken back: e_integral stays 0.
// Then a first-order plant, a compartment with Rm 1, Cm 1, Em 0
// (dV/dt = -V + I, tau 1): under PI control (gain 2, tau_i 0.5) with set
// point 1 it settles at V = 1 with I = (V - Em)/Rm = 1; with saturation
// 0.5 it settles at V = 0.5 and the integral stops growing.
setclock 0 1
create neutral /in
setfield /in x 1
create PID /pid
setfield /pid gain 5 tau_i 1 tau_d 0.2 saturation 100 sns 0
addmsg /in /pid CMD x
addtask Simulate /pid -action PROCESS
reset
step 1
echo one step: output {getfield /pid output} e_deriv {getfield /pid e_deriv} e_integral {getfield /pid e_integral}
step 1
echo without INIT: output {getfield /pid output} e_deriv {getfield /pid e_deriv}
deletetasks
addtask Simulate /pid -action INIT
addtask Simulate /pid -action PROCESS
reset
step 2
echo with INIT: output {getfield /pid output} e_deriv {getfield /pid e_deriv} e_integral {getfield /pid e_integral}
setfield /pid saturation 1
reset
step 1
echo saturated: output {getfield /pid output} e_integral {getfield /pid e_integral}
delete /pid
deletetasks

setclock 0 0.01
create compartment /plant
setfield /plant Rm 1 Cm 1 Em 0 initVm 0
create PID /pi
setfield /pi gain 2 tau_i 0.5 tau_d 0 saturation 10 cmd 1
addmsg /plant /pi SNS Vm
addmsg /pi /plant INJECT output
addtask Simulate /pi -action INIT
addtask Simulate /pi -action PROCESS
addtask Simulate /plant -action PROCESS
reset
step 20 -time
echo set point reached: {{abs {{getfield /plant Vm} - 1}} < 1e-3} output near 1: {{abs {{getfield /pi output} - 1}} < 1e-3}
step 20 -time
echo and held: {{abs {{getfield /plant Vm} - 1}} < 1e-3}
setfield /pi saturation 0.5
reset
step 20 -time
float integral = {getfield /pi e_integral}
echo saturated output: {getfield /pi output} Vm near 0.5: {{abs {{getfield /plant Vm} - 0.5}} < 1e-3}
step 20 -time
echo integral frozen: {integral == {getfield /pi e_integral}}
