// korvale
// spkshapecmp on hand-written summaries of one current step (0.5).
// ref5: 5 spikes at 0.01 .. 0.05, width 0.001, height 0.1; sim3: the first
// two the same, the third at 0.03 with width 0.0015 and height 0.09, so its
// shape term is g = 0.0005 + 0.01 = 0.0105 and the times agree. The two
// missing spikes add msp + g each: (0.0105 + 2 (1 + 0.0105)) / min(5, 3) =
// 2.0315 / 3 = 0.6771666667. With -pow2 1 each missing spike costs
// 1 - 3/5 = 0.4: 0.8315 / 3 = 0.2771666667. With -spk (msp 0) and -hgt 2,
// g = 0.0005 + 0.005: 3 g / 3 = 0.0055, two missing. With -et 0.025 both keep
// two equal spikes: 0. train3 (0.01, 0.03, 0.035) against itself: the
// interval shrinks from 0.02 to 0.005, -nmp 10 adds 0.15: 0.05; -offset
// 0.001 adds 0.001 per spike: 0.051. An interval shrinking by 0.001 adds
// nothing. ref5 against a block without spikes: 5 missing spikes at msp 1,
// divided by 1: 5. Then the refusals, each giving 1000000.
openfile ref5.spk w
writefile ref5.spk "CURR 0.5000"
writefile ref5.spk "SPK 0.0100 0.00100 0.1000"
writefile ref5.spk "SPK 0.0200 0.00100 0.1000"
writefile ref5.spk "SPK 0.0300 0.00100 0.1000"
writefile ref5.spk "SPK 0.0400 0.00100 0.1000"
writefile ref5.spk "SPK 0.0500 0.00100 0.1000"
writefile ref5.spk "--------------------"
closefile ref5.spk
openfile sim3.spk w
writefile sim3.spk "CURR 0.5000"
writefile sim3.spk "SPK 0.0100 0.00100 0.1000"
writefile sim3.spk "SPK 0.0200 0.00100 0.1000"
writefile sim3.spk "SPK 0.0300 0.00150 0.0900"
writefile sim3.spk "--------------------"
closefile sim3.spk
openfile train3.spk w
writefile train3.spk "CURR 0.5000"
writefile train3.spk "SPK 0.0100 0.00100 0.1000"
writefile train3.spk "SPK 0.0300 0.00100 0.1000"
writefile train3.spk "SPK 0.0350 0.00100 0.1000"
writefile train3.spk "--------------------"
closefile train3.spk
openfile slow3.spk w
writefile slow3.spk "CURR 0.5000"
writefile slow3.spk "SPK 0.0100 0.00100 0.1000"
writefile slow3.spk "SPK 0.0300 0.00100 0.1000"
writefile slow3.spk "SPK 0.0490 0.00100 0.1000"
writefile slow3.spk "--------------------"
closefile slow3.spk
openfile none.spk w
writefile none.spk "CURR 0.5000"
writefile none.spk "--------------------"
closefile none.spk
openfile two.spk w
writefile two.spk "CURR 0.5000"
writefile two.spk "--------------------"
writefile two.spk "CURR 1.0000"
writefile two.spk "--------------------"
closefile two.spk
openfile other.spk w
writefile other.spk "CURR 0.7000"
writefile other.spk "--------------------"
closefile other.spk
echo A {spkshapecmp ref5.spk sim3.spk}
echo B {spkshapecmp ref5.spk sim3.spk -pow2 1}
echo C {spkshapecmp ref5.spk sim3.spk -spk -hgt 2}
echo D {spkshapecmp ref5.spk sim3.spk -et 0.025}
echo E {spkshapecmp train3.spk train3.spk -nmp 10}
echo F {spkshapecmp train3.spk train3.spk -nmp 10 -offset 0.001}
echo G {spkshapecmp slow3.spk slow3.spk -nmp 10}
echo H {spkshapecmp ref5.spk none.spk}
echo I {spkshapecmp none.spk none.spk}
echo J {spkshapecmp ref5.spk two.spk}
echo K {spkshapecmp none.spk other.spk}
echo L {spkshapecmp ref5.spk sim3.spk -pow1 -1}
echo M {spkshapecmp ref5.spk sim3.spk -wgt 0}
echo N {spkshapecmp ref5.spk nosuchfile.spk}
