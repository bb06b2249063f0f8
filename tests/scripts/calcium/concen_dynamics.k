// korvale
// Shell dynamics against their equations.
// 1. A taupump (T_A 0.01 s, T_C 0: kP = 1/T_A = 100/s; Ceq 5e-5 mM) on a
//    shell resting at 1e-4 mM: exponential Euler is exact for dC/dt =
//    kP (Ceq - C), so after 100 steps of 1e-4 s, C = 5e-5 + 5e-5 e^-1
//    = 6.839397e-5 mM. With T_C 0.01 kP is 100 whatever T_A is.
// 2. A fixbuffer (Btot 0.1 mM, kBf 1e5 /mM/s, kBb 100 /s) on a shell held
//    at 1e-3 mM is bound Btot kBf C/(kBf C + kBb) = 0.05 mM at RESET and stays.
// 3. Three shells joined by DIFF messages under forward Euler with no flux
//    in or out: the amount sum C vol is conserved once the shared faces are
//    matched (second RESET), to rounding, and the shells settle at the mean
//    concentration: with volumes in proportion 0.36 : 0.39 : 0.25 (radii 1,
//    0.8, 0.5, 0 um) and starting at 1e-3, 0, 5e-4 mM, that is 4.85e-4 mM.
// 4. INFLUX of 1e-12 A (valence 2) into a shell with no buffer or pump:
//    under exponential Euler every step reports and C stays; under forward
//    Euler C rises by I/(2 F vol) dt per step: with vol 1e-17 m^3, F 96487
//    and dt 1e-4 s, 100 steps add 1e-12 1e-2/(2 96487 1e-17) = 5.182045e-3.
setclock 0 1e-4
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=gate] -action PROCESS
addtask Simulate /##[CLASS=concbuffer] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function shell(path, ceq)
  create difshell {path}
  setfield {path} shape_mode {SHELL} len 10e-6 dia 2e-6 thick 0.2e-6 D 2e-10 val 2 Ceq {ceq}
end
shell /s 1e-4
create taupump /s/pump
setfield /s/pump T_A 0.01 T_C 0 Ceq 5e-5
addmsg /s/pump /s TAUPUMP kP Ceq
reset
step 100
echo taupump {getfield /s C} {getfield /s/pump kP}
setfield /s/pump T_A 5 T_C 0.01
reset
echo kP {getfield /s/pump kP}
deleteall -force
setclock 0 1e-4
create concpool /held
setfield /held shape_mode {USERDEF} vol 1 Ceq 1e-3
create fixbuffer /b
setfield /b Btot 0.1 kBf 1e5 kBb 100
addmsg /held /b CONCEN C
// The pool is not scheduled: it keeps its concentration.
deletetasks
addtask Simulate /## -action INIT
addtask Simulate /b -action PROCESS
reset
echo buffer_reset {getfield /b Bbound}
step 1000
echo buffer_after {getfield /b Bbound} {getfield /b Bfree}
deleteall -force
setclock 0 1e-4
deletetasks
addtask Simulate /## -action INIT
addtask Simulate /##[CLASS=concentration] -action PROCESS
create difshell /a
setfield /a shape_mode {SHELL} len 10e-6 dia 2e-6 thick 0.2e-6 D 2e-10 val 2 Ceq 1e-3
create difshell /b
setfield /b shape_mode {SHELL} len 10e-6 dia 1.6e-6 thick 0.3e-6 D 2e-10 val 2 Ceq 0
create difshell /c
setfield /c shape_mode {SHELL} len 10e-6 dia 1.0e-6 thick 0.5e-6 D 2e-10 val 2 Ceq 5e-4
addmsg /b /a DIFF_UP prev_C thick
addmsg /a /b DIFF_DOWN prev_C thick
addmsg /c /b DIFF_UP prev_C thick
addmsg /b /c DIFF_DOWN prev_C thick
// The method of the object types of the elements in the model.
setmethod -1
reset
reset
// Field values are read at full precision for the sums.
floatformat %0.17g
function total
  return {{getfield /a C} * {getfield /a vol} + {getfield /b C} * {getfield /b vol} + {getfield /c C} * {getfield /c vol}}
end
float before = {total}
step 2000
float after = {total}
echo amount_change {({after} - {before}) / {before}}
echo spread {getfield /a C} {getfield /c C}
floatformat %0.10g
create difshell /in
setfield /in shape_mode {USERDEF} vol 1e-17 val 2 D 1e-10 Ceq 0
create compartment /i
setfield /i inject 1e-12
addmsg /i /in INFLUX inject
reset
step 100
echo linear {getfield /in C}
setmethod 0
reset
step 2
echo stays {getfield /in C}
