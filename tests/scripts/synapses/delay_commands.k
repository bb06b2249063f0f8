// korvale
// The delay commands on a hand-placed net: sources /a at (0,0,0) and /b at
// (1,0,0); a synchan /s at (3,4,12) with SPIKE messages a, b, a (records
// 0, 1, 2) and a hebbsynchan /h at (3,4,0) with one from a. Expected by
// hand: syndelay sets every record of /s to 0.005, -add makes it 0.01;
// -radial 0.5 from /a gives the planar distance 5/0.5 = 10 on a's records
// (in /s and /h, whose records are longer); volumedelay towards /s only
// gives 13/0.5 = 26 there and leaves /h at 10; planardelay2 -fixed 0.002
// from /b sets record 1 only. -gaussian with maxdev 0 leaves a negative
// fixed delay as it is; an -exponential maximum of 0 accepts no deviate and
// leaves the value; -uniform 0.5 about 0.002 keeps 300 delays within
// [0.001, 0.003] with their mean within 5% of 0.002. Refused: two rules,
// two random options, a zero velocity. One dot per source (or channel for
// the "2" commands), then a newline.
create spikegen /a
create spikegen /b
position /b 1 0 0
create synchan /s
position /s 3 4 12
create hebbsynchan /h
position /h 3 4 0
addmsg /a /s SPIKE
addmsg /b /s SPIKE
addmsg /a /s SPIKE
addmsg /a /h SPIKE
function show
  echo {getfield /s synapse[0].delay} {getfield /s synapse[1].delay} {getfield /s synapse[2].delay} {getfield /h synapse[0].delay}
end
syndelay /s 0.005
show
syndelay /s 0.005 -add
show
planardelay /a -radial 0.5
show
volumedelay /a /s -radial 0.5
show
planardelay2 /b /s -fixed 0.002
show
planardelay /a /h -fixed -0.001 -gaussian 0.1 0
show
planardelay /a /h -fixed 0.004 -exponential 0.001 0
show
create synchan /u
int i
for (i = 0; i < 300; i = i + 1)
  addmsg /a /u SPIKE
end
randseed 3
syndelay /u 0.002 -uniform 0.5
float lo = 1
float hi = 0
float sum = 0
float d
for (i = 0; i < 300; i = i + 1)
  d = {getfield /u synapse[{i}].delay}
  sum = sum + d
  if (d < lo)
    lo = d
  end
  if (d > hi)
    hi = d
  end
end
echo within {lo >= 0.001 && hi <= 0.003} mean {{abs {sum / 300 - 0.002}} < 1e-4}
planardelay /a -fixed 1 -radial 1
planardelay /a -fixed 1 -uniform 1 -gaussian 1 1
planardelay /a -radial 0
