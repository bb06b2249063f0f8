// korvale
// A channel goes into a compartment once: a second pastechannel of it is
// refused and leaves the one there as it was, and readcell with a
// compartment prototype that carries the channel already does not copy or
// wire it again. Expected by hand: one channel, one CHANNEL message out of
// it and one VOLTAGE message into it; the pair K 100 sets Gbar to the
// density times the area, 100 * pi * 1e-5 * 1e-5 = 3.14159e-08 S.
float RM = 1
float RA = 1
float CM = 0.01
create neutral /library
create hh_channel /library/K
create compartment /soma
pastechannel /library/K /soma
pastechannel /library/K /soma
echo {el /soma/##}
echo out {getmsg /soma/K -outgoing -count} in {getmsg /soma/K -incoming -count}
create compartment /library/pk
setfield /library/pk dia 1e-5 len 1e-5
create hh_channel /library/pk/K
addmsg /library/pk/K /library/pk CHANNEL Gk Ek
addmsg /library/pk /library/pk/K VOLTAGE Vm
sh "printf '*relative\n*cartesian\n*compt /library/pk\nsoma none 10 0 0 10 K 100\n' > proto.p"
readcell proto.p /cell
echo {el /cell/##}
echo out {getmsg /cell/soma/K -outgoing -count} in {getmsg /cell/soma/K -incoming -count}
echo {getfield /cell/soma/K Gbar}
