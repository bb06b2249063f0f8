// korvale
// save and restore for every object type that answers SAVE2, each with
// the state values its record holds (count in brackets):
//   compartment     Vm previous_state (2)
//   symcompartment  Vm previous_state (2)
//   hh_channel      X Y (2)
//   vdep_gate       m (1)
//   vdep_channel    Ik Gk (2)
//   channelC        Gk X Y (3)
//   channelC2       Gk X Y (3)
//   channelC3       Gk X Y (3)
//   Ca_concen       Ca (1)
//   tabchannel      X Y Z (3)
//   tabgate         m (1)
//   concpool        C prev_C (2)
//   difshell        C prev_C (2)
//   fixbuffer       Bfree prev_free (2)
//   difbuffer       Bfree prev_free (2)
//   dif2buffer      Bfree prev_free Bbound prev_bound (4)
//   rxnpool         Conc previous_state (2)
// Each saved field gets a distinct value that no type computes on its own;
// after they are all overwritten, restore brings every one back exactly
// (17-digit texts compared), so no record is misread or out of step. The
// file holds "TYPE2\n" and per element its path, a newline, a 32-bit count
// and 8 bytes per value: 6 + sum of (len(path) + 1 + 4 + 8 n) = 631 bytes.
floatformat %0.17g
create neutral /all
float v = 0.1234567890123
str saved = ""
create compartment /all/compartment
create symcompartment /all/symcompartment
create hh_channel /all/hh_channel
create vdep_gate /all/vdep_gate
create vdep_channel /all/vdep_channel
create channelC /all/channelC
create channelC2 /all/channelC2
create channelC3 /all/channelC3
create Ca_concen /all/Ca_concen
create tabchannel /all/tabchannel
create tabgate /all/tabgate
create concpool /all/concpool
create difshell /all/difshell
create fixbuffer /all/fixbuffer
create difbuffer /all/difbuffer
create dif2buffer /all/dif2buffer
create rxnpool /all/rxnpool
v = v + 1.0009765625
setfield /all/compartment Vm {v}
v = v + 1.0009765625
setfield /all/compartment previous_state {v}
v = v + 1.0009765625
setfield /all/symcompartment Vm {v}
v = v + 1.0009765625
setfield /all/symcompartment previous_state {v}
v = v + 1.0009765625
setfield /all/hh_channel X {v}
v = v + 1.0009765625
setfield /all/hh_channel Y {v}
v = v + 1.0009765625
setfield /all/vdep_gate m {v}
v = v + 1.0009765625
setfield /all/vdep_channel Ik {v}
v = v + 1.0009765625
setfield /all/vdep_channel Gk {v}
v = v + 1.0009765625
setfield /all/channelC Gk {v}
v = v + 1.0009765625
setfield /all/channelC X {v}
v = v + 1.0009765625
setfield /all/channelC Y {v}
v = v + 1.0009765625
setfield /all/channelC2 Gk {v}
v = v + 1.0009765625
setfield /all/channelC2 X {v}
v = v + 1.0009765625
setfield /all/channelC2 Y {v}
v = v + 1.0009765625
setfield /all/channelC3 Gk {v}
v = v + 1.0009765625
setfield /all/channelC3 X {v}
v = v + 1.0009765625
setfield /all/channelC3 Y {v}
v = v + 1.0009765625
setfield /all/Ca_concen Ca {v}
v = v + 1.0009765625
setfield /all/tabchannel X {v}
v = v + 1.0009765625
setfield /all/tabchannel Y {v}
v = v + 1.0009765625
setfield /all/tabchannel Z {v}
v = v + 1.0009765625
setfield /all/tabgate m {v}
v = v + 1.0009765625
setfield /all/concpool C {v}
v = v + 1.0009765625
setfield /all/concpool prev_C {v}
v = v + 1.0009765625
setfield /all/difshell C {v}
v = v + 1.0009765625
setfield /all/difshell prev_C {v}
v = v + 1.0009765625
setfield /all/fixbuffer Bfree {v}
v = v + 1.0009765625
setfield /all/fixbuffer prev_free {v}
v = v + 1.0009765625
setfield /all/difbuffer Bfree {v}
v = v + 1.0009765625
setfield /all/difbuffer prev_free {v}
v = v + 1.0009765625
setfield /all/dif2buffer Bfree {v}
v = v + 1.0009765625
setfield /all/dif2buffer prev_free {v}
v = v + 1.0009765625
setfield /all/dif2buffer Bbound {v}
v = v + 1.0009765625
setfield /all/dif2buffer prev_bound {v}
v = v + 1.0009765625
setfield /all/rxnpool Conc {v}
v = v + 1.0009765625
setfield /all/rxnpool previous_state {v}
function state
  str s = ""
  s = s @ " " @ {getfield /all/compartment Vm}
  s = s @ " " @ {getfield /all/compartment previous_state}
  s = s @ " " @ {getfield /all/symcompartment Vm}
  s = s @ " " @ {getfield /all/symcompartment previous_state}
  s = s @ " " @ {getfield /all/hh_channel X}
  s = s @ " " @ {getfield /all/hh_channel Y}
  s = s @ " " @ {getfield /all/vdep_gate m}
  s = s @ " " @ {getfield /all/vdep_channel Ik}
  s = s @ " " @ {getfield /all/vdep_channel Gk}
  s = s @ " " @ {getfield /all/channelC Gk}
  s = s @ " " @ {getfield /all/channelC X}
  s = s @ " " @ {getfield /all/channelC Y}
  s = s @ " " @ {getfield /all/channelC2 Gk}
  s = s @ " " @ {getfield /all/channelC2 X}
  s = s @ " " @ {getfield /all/channelC2 Y}
  s = s @ " " @ {getfield /all/channelC3 Gk}
  s = s @ " " @ {getfield /all/channelC3 X}
  s = s @ " " @ {getfield /all/channelC3 Y}
  s = s @ " " @ {getfield /all/Ca_concen Ca}
  s = s @ " " @ {getfield /all/tabchannel X}
  s = s @ " " @ {getfield /all/tabchannel Y}
  s = s @ " " @ {getfield /all/tabchannel Z}
  s = s @ " " @ {getfield /all/tabgate m}
  s = s @ " " @ {getfield /all/concpool C}
  s = s @ " " @ {getfield /all/concpool prev_C}
  s = s @ " " @ {getfield /all/difshell C}
  s = s @ " " @ {getfield /all/difshell prev_C}
  s = s @ " " @ {getfield /all/fixbuffer Bfree}
  s = s @ " " @ {getfield /all/fixbuffer prev_free}
  s = s @ " " @ {getfield /all/difbuffer Bfree}
  s = s @ " " @ {getfield /all/difbuffer prev_free}
  s = s @ " " @ {getfield /all/dif2buffer Bfree}
  s = s @ " " @ {getfield /all/dif2buffer prev_free}
  s = s @ " " @ {getfield /all/dif2buffer Bbound}
  s = s @ " " @ {getfield /all/dif2buffer prev_bound}
  s = s @ " " @ {getfield /all/rxnpool Conc}
  s = s @ " " @ {getfield /all/rxnpool previous_state}
  return {s}
end
saved = {state}
echo {save /all/# all.dat}
setfield /all/compartment Vm -1 previous_state -1
setfield /all/symcompartment Vm -1 previous_state -1
setfield /all/hh_channel X -1 Y -1
setfield /all/vdep_gate m -1
setfield /all/vdep_channel Ik -1 Gk -1
setfield /all/channelC Gk -1 X -1 Y -1
setfield /all/channelC2 Gk -1 X -1 Y -1
setfield /all/channelC3 Gk -1 X -1 Y -1
setfield /all/Ca_concen Ca -1
setfield /all/tabchannel X -1 Y -1 Z -1
setfield /all/tabgate m -1
setfield /all/concpool C -1 prev_C -1
setfield /all/difshell C -1 prev_C -1
setfield /all/fixbuffer Bfree -1 prev_free -1
setfield /all/difbuffer Bfree -1 prev_free -1
setfield /all/dif2buffer Bfree -1 prev_free -1 Bbound -1 prev_bound -1
setfield /all/rxnpool Conc -1 previous_state -1
echo changed: {{strcmp {saved} {state}} != 0}
echo {restore all.dat}
echo restored: {strcmp {saved} {state}}
sh "wc -c < all.dat"
