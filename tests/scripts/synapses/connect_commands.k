// korvale
// The connect commands on a 5 x 5 grid of cells one unit apart, each with a
// spikegen and a synchan at its position. -relative with a destination box
// from -1 to 1 connects each source to the channels within one unit on each
// axis: 9 for an interior cell, 6 on an edge, 4 in a corner, 9*9 + 12*6 +
// 4*4 = 169 in all. With -probability 0.5 the total is binomial (169, 1/2):
// mean 84.5, sd 6.5, so within 3 sd of the mean, and the same seed repeats
// it exactly. A box with x1 > x2 and holes alone select nothing.
// fileconnect reads weights destination by destination (file
// fileconnect_weights.txt: 0.5 0 / -1 2 / word 3) for sources s1, s2 and
// destinations n1, a compartment, n2, n3: n1 takes 0.5 (0 connects
// nothing), the compartment is refused and takes no numbers, n2 takes -1
// (nothing) and 2, n3 meets the word and stops: 2 connections; with
// -wtscale -1 only the -1 connects, as weight 1. A bad shape word is
// reported only after the region counts pass: without a destination region
// the count error comes instead.
int i
int j
for (i = 0; i < 5; i = i + 1)
  for (j = 0; j < 5; j = j + 1)
    create neutral /cell[{i * 5 + j}]
    create spikegen /cell[{i * 5 + j}]/spike
    create synchan /cell[{i * 5 + j}]/syn
    position /cell[{i * 5 + j}]/spike {i} {j} 0
    position /cell[{i * 5 + j}]/syn {i} {j} 0
  end
end
function total
  int k
  int n = 0
  for (k = 0; k < 25; k = k + 1)
    n = n + {getfield /cell[{k}]/syn nsynapses}
  end
  return {n}
end
planarconnect /cell[]/spike /cell[]/syn -relative -sourcemask box -10 -10 10 10 -destmask box -1 -1 1 1
echo interior {getfield /cell[12]/syn nsynapses} edge {getfield /cell[2]/syn nsynapses} corner {getfield /cell[0]/syn nsynapses} total {total}
int full = {total}
randseed 21
planarconnect /cell[]/spike /cell[]/syn -relative -sourcemask box -10 -10 10 10 -destmask box -1 -1 1 1 -probability 0.5
int first = {total} - full
randseed 21
planarconnect /cell[]/spike /cell[]/syn -relative -sourcemask box -10 -10 10 10 -destmask box -1 -1 1 1 -probability 0.5
int second = {total} - full - first
echo binomial {{abs {first - 84.5}} <= 19.5} same {first == second}
int before = {total}
planarconnect /cell[]/spike /cell[]/syn -sourcemask box 10 0 0 10 -destmask box -10 -10 10 10
volumeconnect /cell[]/spike /cell[]/syn -sourcehole box -10 -10 -10 10 10 10 -desthole ellipsoid 0 0 0 1 1 1
echo nothing added {{total} == before}
planarconnect /cell[]/spike /cell[]/syn -sourcemask circle 0 0 1 1 -destmask box 0 0 1 1
create spikegen /s1
create spikegen /s2
create synchan /n1
create compartment /n1b
create synchan /n2
create synchan /n3
fileconnect /s1,/s2 /n1,/n1b,/n2,/n3 fileconnect_weights.txt
echo {getfield /n1 nsynapses} {getfield /n1 synapse[0].weight} {getfield /n2 nsynapses} {getfield /n2 synapse[0].weight} {getfield /n3 nsynapses}
create synchan /m1
create synchan /m2
fileconnect /s1,/s2 /m1,/m2 fileconnect_weights.txt -wtscale -1
echo {getfield /m1 nsynapses} {getfield /m2 nsynapses} {getfield /m2 synapse[0].weight} {getsynsrc /m2 0}
planarconnect /cell[]/spike /cell[]/syn -sourcemask circle 0 0 1 1
