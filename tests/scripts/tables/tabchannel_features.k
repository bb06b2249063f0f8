// korvale
// tabchannel inputs and gates, values by hand. Constant tables: X_A = 2,
// X_B = 8 (X = 0.25); Z_A = 3, Z_B = 6 over the voltage. With Zpower -1
// and INSTANTZ the Z gate is conc A/B = 0.4 * 0.5 = 0.2, included at RESET
// also with Z_conc 0; Gk = (Gbar + the ADD_GBAR offsets) X Z =
// (1 + 0.5 + 0.25) * 0.25 * 0.2 = 0.0875; EK applies on PROCESS only:
// Ik = (0.06 + 0.03) * 0.0875 = 0.007875 after a step. Z^2 = 0.25 with
// X = 0.25 and 1.75 S gives 0.109375.
setclock 0 1e-4
create tabchannel /c
echo created {getfield /c Z_conc}
// the inputs are fields of a compartment that is not stepped; RESET sets
// only its Vm (to initVm)
create compartment /src
setfield /src initVm -0.03 Em 0.4 inject 0.5 Cm 0.25 Rm 0.06
call /c TABCREATE X 10 -0.1 0.05
setfield /c X_A ==,2 X_B ==,8
call /c TABCREATE Z 10 -0.1 0.05
setfield /c Z_A ==,3 Z_B ==,6
setfield /c Gbar 1 Ek -0.08 Xpower 1 Zpower -1 instant {INSTANTX + INSTANTZ} Z_conc 0
addmsg /src /c VOLTAGE Vm
addmsg /src /c CONCEN Em
addmsg /src /c ADD_GBAR inject
addmsg /src /c ADD_GBAR Cm
addmsg /src /c EK Rm
addtask Simulate /c -action PROCESS
reset
echo reset {getfield /c X} {getfield /c Z} {getfield /c Gk} {getfield /c Ek} {getfield /c Gbar}
step
echo step {getfield /c Gk} {getfield /c Ek} {getfield /c Ik}
// a positive Zpower reads the concentration when Z_conc is set: Z_A at 0.4
// lies past the table's end (0.05), so A = 3, B = 6 again
setfield /c Zpower 2 Z_conc 1
step
echo conc {getfield /c Z} {getfield /c Gk}
// rescaling a table through its member
setfield /c Z_A->sy 2
echo scaled {getfield /c Z_A->table[4]} {getfield /c Z_A->sy}
call /c TABCREATE XY 10 0 1
call /c TABCREATE x 10 0 1
call /c TABFILL Q 10 0
showfield /c Y_A
// set-up checks: a concentration gate without CONCEN, no VOLTAGE, no tables
create tabchannel /bad
setfield /bad Zpower 1
call /bad CHECK
// no messages: V and conc are 0, Gk = Gbar with all powers 0
create tabchannel /bare
setfield /bare Gbar 2 Ek 0.1
addtask Simulate /bare -action PROCESS
reset
step
echo bare {getfield /bare Gk} {getfield /bare Ik}
