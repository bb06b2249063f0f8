// korvale
// The weight commands on a hand-placed net: sources /a at (0,0,0), /b at
// (1,0,0), /c and /d; a synchan /s at the origin fed by a and b. Expected
// by hand: -decay 1 10 2 gives (10 - 2) e^(-distance) + 2: 10 for a at
// distance 0, 8/e + 2 = 4.943036 for b at distance 1; planarweight2 -fixed
// 7 from b changes b's record only; -fixed 3 -exponential 0.1 1 puts 60
// weights of a hebbsynchan between 3 and 6. normalizeweights -fixed 1 of
// weights 1, 1, 2 from a, b, c gives 0.25, 0.25, 0.5 and leaves d's 5; a
// compartment on the target path is reported by its name; weights that sum
// to 0 stay 0 (not NaN). Refused: two weight rules, no normalisation rule.
create spikegen /a
create spikegen /b
position /b 1 0 0
create spikegen /c
create spikegen /d
create synchan /s
addmsg /a /s SPIKE
addmsg /b /s SPIKE
planarweight /a,/b /s -decay 1 10 2
echo {getfield /s synapse[0].weight} {getfield /s synapse[1].weight}
planarweight2 /b /s -fixed 7
echo {getfield /s synapse[0].weight} {getfield /s synapse[1].weight}
create hebbsynchan /h
int i
for (i = 0; i < 60; i = i + 1)
  addmsg /a /h SPIKE
end
randseed 11
volumeweight /a /h -fixed 3 -exponential 0.1 1
float lo = 100
float hi = 0
float w
for (i = 0; i < 60; i = i + 1)
  w = {getfield /h synapse[{i}].weight}
  if (w < lo)
    lo = w
  end
  if (w > hi)
    hi = w
  end
end
echo within {lo >= 3 && hi <= 6 && hi > lo}
create synchan /n
addmsg /a /n SPIKE
addmsg /b /n SPIKE
addmsg /c /n SPIKE
addmsg /d /n SPIKE
setfield /n synapse[2].weight 2 synapse[3].weight 5
create compartment /soma
normalizeweights /a,/b,/c /soma,/n -fixed 1
echo {getfield /n synapse[0].weight} {getfield /n synapse[1].weight} {getfield /n synapse[2].weight} {getfield /n synapse[3].weight}
create synchan /z
addmsg /a /z SPIKE
setfield /z synapse[0].weight 0
normalizeweights /a /z -fixed 1
echo {getfield /z synapse[0].weight}
planarweight /a -fixed 1 -decay 1 2 3
normalizeweights /a /n
