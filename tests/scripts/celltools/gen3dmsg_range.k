// korvale
// gen3dmsg and dd3dmsg: which pairs are joined. Expected by hand:
//   sources s0..s5 at x = 0, 5e-6, 1e-5, 5e-5, 1e-4, 1.5e-4 m; destinations
//   at the origin. Range 1e-4 joins s0..s3 (s4 at exactly the range is left
//   out): 4. With -holerange 1e-5: s2 (exactly at the hole range) and s3: 2.
//   With -offset 0 0 5e-5 and range 6e-5 the distances are sqrt(x^2 +
//   2.5e-9): s0, s1, s2 (5.10e-5) are in, s3 (7.07e-5) is out: 3.
//   Probability 0.5 draws one number for each of the 6 pairs, so the next
//   draw equals the 7th after the same seed.
//   dd3dmsg: two parallel dendrites 5 um apart overlapping along x are
//   joined with range 1e-5, not with 4e-6; a crossing pair (one along y
//   passing 3 um above the other) is measured at its closest points, 3 um.
//   A list of channels is measured between their compartments' axes but the
//   channels are joined. A symcompartment list stands for itself. A soma
//   has no axis: its pair is reported and not joined.
maxerrors 100
create neutral /s
int i
str xs = "0 5e-6 1e-5 5e-5 1e-4 1.5e-4"
for (i = 0; i < 6; i = i + 1)
    create compartment /s/s{i}
    setfield /s/s{i} x {getarg {arglist {xs}} -arg {i + 1}}
end
create neutral /d
create compartment /d/d1
create compartment /d/d2
create compartment /d/d3
create compartment /d/d4
gen3dmsg /s/# /d/d1 1e-4 1 INJECT Vm
echo range {getmsg /d/d1 -incoming -count}
gen3dmsg /s/# /d/d2 1e-4 1 INJECT Vm -holerange 1e-5
echo hole {getmsg /d/d2 -incoming -count} {getmsg /d/d2 -incoming -source 0} {getmsg /d/d2 -incoming -source 1}
gen3dmsg /s/# /d/d3 6e-5 1 INJECT Vm -offset 0 0 5e-5
echo offset {getmsg /d/d3 -incoming -count}
randseed 7
gen3dmsg /s/# /d/d4 1e-4 0.5 INJECT Vm
float next = {rand 0 1}
randseed 7
for (i = 0; i < 6; i = i + 1)
    float skip = {rand 0 1}
end
echo draws {next == {rand 0 1}}
// slot kinds: text, quoted text, field, number
create neutral /k
addmsgdef /k FOUR a b c d
setfield /s/s3 Vm -0.07
gen3dmsg /s/s3 /k 1 1 FOUR *text 'quoted' Vm 3.5
echo slots {getmsg /k -incoming -slot 0 0} {getmsg /k -incoming -slot 0 1} {getmsg /k -incoming -slot 0 2} {getmsg /k -incoming -slot 0 3}
gen3dmsg /s/s3 /k 1 1 FOUR @x 1 2 3
gen3dmsg /s/s3 /k 1 1 FOUR 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21
gen3dmsg /s/s3 /k 1 1 FOUR 1 2 3
gen3dmsg /s/s3 /k 1 1 NOTYPE 1
gen3dmsg /s/s3 /d/d1 1 1 INJECT nofield
gen3dmsg /nothing /d/d1 1 1 INJECT Vm
gen3dmsg /s/s3 /d/d1 1
echo after {getmsg /k -incoming -count} {getmsg /d/d1 -incoming -count}
// dd3dmsg between axes
create neutral /dd
create compartment /dd/a0
create compartment /dd/a1
setfield /dd/a1 x 2e-5
addmsg /dd/a0 /dd/a1 AXIAL previous_state
create compartment /dd/b0
setfield /dd/b0 x 1e-5 y 5e-6
create compartment /dd/b1
setfield /dd/b1 x 3e-5 y 5e-6
addmsg /dd/b0 /dd/b1 AXIAL previous_state
create compartment /dd/c0
setfield /dd/c0 x 1e-5 y -1e-5 z 3e-6
create compartment /dd/c1
setfield /dd/c1 x 1e-5 y 1e-5 z 3e-6
addmsg /dd/c0 /dd/c1 AXIAL previous_state
dd3dmsg /dd/a1 /dd/b1 1e-5 INJECT Vm
dd3dmsg /dd/a1 /dd/b1 4e-6 INJECT Vm
echo parallel {getmsg /dd/b1 -incoming -count} {getmsg /dd/b1 -incoming -source 1}
dd3dmsg /dd/a1 /dd/c1 3.1e-6 INJECT Vm
dd3dmsg /dd/a1 /dd/c1 2.9e-6 INJECT Vm
echo crossing {getmsg /dd/c1 -incoming -count} {getmsg /dd/c1 -incoming -source 1}
create hh_channel /dd/a1/ch
create hh_channel /dd/b1/ch
dd3dmsg /dd/a1/ch /dd/b1/ch 1e-5 VOLTAGE Gk
echo channels {getmsg /dd/b1/ch -incoming -count} {getmsg /dd/b1/ch -incoming -source 0}
create symcompartment /dd/sa0
create symcompartment /dd/sa1
setfield /dd/sa1 x 2e-5
addmsg /dd/sa0 /dd/sa1 CONNECTHEAD Ra previous_state
dd3dmsg /dd/sa1 /dd/b1 1e-5 INJECT Vm
echo sym {getmsg /dd/b1 -incoming -count} {getmsg /dd/b1 -incoming -source 2}
dd3dmsg /dd/a0 /dd/b1 1e-5 INJECT Vm
dd3dmsg /dd/a1 /dd/b1 1e-5 INJECT Vm -bogus
