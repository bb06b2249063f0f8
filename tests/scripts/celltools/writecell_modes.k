// korvale
// writecell's coordinate modes, channel values and pastechannel. Expected
// numbers by hand (microns; RM 1 ohm m^2):
//   positions: soma ends at (20,0,0), px (30,0,0), pz (30,0,10),
//   my (30,-10,10), sp (35,-5,15).
//   polar relative: px (10,0,0) -> r 10, theta 0, phi 90; pz (0,0,10) ->
//     10, 0, 0; my (0,-10,0) -> 10, theta 270, phi 90.
//   sp carries Shape "sphere": written inside *spherical/*cylindrical with
//     its own position (35,-5,15): polar r = sqrt(1475) = 38.4057, theta =
//     360 - acos(35/sqrt(1250)) = 351.870, phi = acos(15/sqrt(1475)) =
//     67.0102; its length 0 leaves no area, so its channel is not written.
//   px's area is RM/Rm = pi 2e-6 10e-6 = 6.2831853e-11 m^2: na (Gbar
//     6.2831853e-9) is written 100, syn (channelC2, gmax 1e-9) as the
//     density 15.9155 or, with -syncond, as 1e-09. The tabchannel and the
//     hh_channel of Gbar 0 are never written.
//   The root line is "soma none 20 0 0 20" in every mode.
float RM = 1
float RA = 1
float CM = 0.01
create neutral /library
create compartment /library/compartment
readcell {getenv TESTDIR}/cell_modes.p /cellm
create channelC2 /cellm/px/syn
setfield ^ gmax 1e-9
create hh_channel /cellm/px/na
setfield ^ Gbar 6.2831853e-9
create tabchannel /cellm/pz/tab
create hh_channel /cellm/my/zero
create hh_channel /cellm/sp/spch
setfield ^ Gbar 1e-9
addfield /cellm/sp Shape
setfield /cellm/sp Shape sphere
silent 2
writecell c.p /cellm
sh "grep -v '^//' c.p | grep -v '^$'"
writecell p.p /cellm -absolute -polar
sh "grep -v '^//' p.p | grep -v '^$' | grep -v set_global"
writecell r.p /cellm -polar -absolute -relative
sh "grep -v '^//' r.p | grep -v '^$' | grep -v set_global"
writecell s.p /cellm -syncond -absolute
sh "grep -v '^//' s.p | grep -v '^$' | grep -v set_global"
writecell x.p /cellm -bogus
// pastechannel: the prototype's declared messages, numbered without a gap
create hh_channel /library/kchan
addfield /library/kchan addmsg1
setfield /library/kchan addmsg1 ". .. INJECT Gk"
addfield /library/kchan sendmsg2
setfield /library/kchan sendmsg2 ". .. EREST Ek"
create hh_channel /library/kgap
addfield /library/kgap addmsg2
setfield /library/kgap addmsg2 ". .. INJECT Gk"
pastechannel /library/kchan /cellm/soma
int i
for (i = 0; i < {getmsg /cellm/soma -incoming -count}; i = i + 1)
    echo kchan {getmsg /cellm/soma -incoming -type {i}} {getmsg /cellm/soma -incoming -source {i}}
end
pastechannel /library/kgap /cellm/px
echo kgap {getmsg /cellm/px -incoming -count}
pastechannel /library/nochan /cellm/soma
pastechannel /library/kchan /cellm/nosuch
pastechannel /library/kchan /library
pastechannel a b c
