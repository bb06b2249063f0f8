//korvale
// A BASE message into a Ca_concen that a compiled solver (chanmode 2) took
// over sets, every step, the base level Cb of the pool's update, while an
// INCREASE message is not supported there (warning at SETUP). With no
// calcium current the pool follows dCa/dt = (Cb - Ca)/tau; the solver steps
// it by the trapezoidal rule, Ca' = Cb + (Ca - Cb) r with
// r = (1 - x)/(1 + x), x = dt/(2 tau) (tau as the single-precision field):
// dt 0.1 ms, tau 20 ms, Ca 5e-5 mM after RESET. Computed in python from
// that recurrence (the exact solution Cb + (Ca0 - Cb) e^(-t/tau) differs by
// under 1e-6 relative):
//   200 steps with Cb 1e-4:        Ca = 1e-4 - 5e-5 r^200       = 8.160607e-05
//   200 more steps with Cb 2e-5:   Ca = 2e-5 + (Ca - 2e-5) r^200 = 4.266356e-05
// The element's own Ca_base keeps the 5e-5 it had.
setclock 0 1e-4
addtask Simulate /##[CLASS=hsolver] -action PROCESS
create neutral /src
addfield /src base
setfield /src base 1e-4
create neutral /b
create compartment /b/c
setfield /b/c Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
create Ca_concen /b/c/Ca
setfield /b/c/Ca B 2e5 tau 0.02 Ca_base 5e-5
addmsg /src /b/c/Ca BASE base
addmsg /src /b/c/Ca INCREASE base
create hsolve /b/solve
setfield /b/solve path /b/##[][TYPE=compartment] chanmode 2
call /b/solve SETUP
reset
str slot = {findsolvefield /b/solve c/Ca Ca}
echo {getfield /b/solve {slot}}
step 200
echo {getfield /b/solve {slot}}
setfield /src base 2e-5
step 200
echo {getfield /b/solve {slot}} {getfield /b/c/Ca Ca_base}
