// korvale
// CHECK reports of the channels, the pool, the block, GHK and the units,
// each under its handler's name (called element by element, so that the
// error count stays below its limit), one element per condition (the texts and
// their order are those each handler tests): channelA, channelC2 and
// leakage without a VOLTAGE message; channelC2 also with tau1 0 (both
// reports, the potential first); channelB with tau_gk 0; channelC with a
// negative tau2; tesrinconduct with its taus at 0; Ca_concen with tau 0 and
// a negative base (both); Mg_block without a VOLTAGE message; ghk with
// valency 0, negative concentrations and T below absolute zero (four
// reports in order); unit with Cm 0 and Rm 0 (both); RC with R 0. A unit
// with a negative Rm passes, as do fully set elements (/fine*).
create neutral /src
addfield /src v
create channelA /a
create channelC2 /c2
setfield /c2 tau2 1
create leakage /l
create channelB /b
setfield /b tau_ak 1
create channelC /c
setfield /c tau1 1 tau2 -1
create tesrinconduct /t
create Ca_concen /ca
setfield /ca Ca_base -1
create Mg_block /mg
create ghk /g
setfield /g Cin -1 Cout -1 T -300
create unit /u
setfield /u Cm 0
create RC /rc
setfield /rc C 1
create unit /fineunit
setfield /fineunit Cm 1 Rm -1
create channelC3 /finec3
setfield /finec3 tau1 1 tau2 1
addmsg /src /finec3 VOLTAGE v
create Ca_concen /fineca
setfield /fineca tau 1
str e
foreach e ({el /#[TYPE!=neutral]})
  call {e} CHECK
  clearerrors
end
