// korvale
// The connection-list commands on hand-placed projections and segments.
// Records are pushed at the head, so index 0 is the most recent; connect
// with defsynapse gives weight 1. The cstat lines follow by hand from the
// records left at that point (positions below). The region tests use 3 x 3
// grids of projections and segments at (i, j), i, j = 0..2: no masks connect
// all 81 pairs; -rel with the box -1..1 connects each projection to the
// segments within one unit on both axes: 9 (centre) + 4 * 6 (edges) +
// 4 * 4 (corners) = 49; a source box around (0, 0) with a destination box
// around (2, 2) makes 1; a source list that selects the grid and then
// excludes (1, 1) (the later record decides) makes 8 * 9 = 72.
create neutral /net
create axon /net/p
create tabgate /net/s
create tabgate /net/s2
create tabgate /net/s3
position /net/s 1 2 3
position /net/s2 -1 0 5
position /net/s3 4 -2 0
position /net/p 0.5 0.5 0.5
connect /net/p to /net/s with defsynapse
echo first weight {getconn /net/p:0 weight}
connect /net/p /net/s2 synapse
connect /net/p to /net/s2
connect /net/p /net/s
connect /net/p to /net/s3
showconn /net/p:0 target
echo {getconn /net/p:2 target}
setconn /net/p:1-2 weight 0.5
showconn /net/p:# weight
ce /net/p
setconn delay 0.25
ce /
showconn /net/p delay
setconn /net/p nosuchfield 1
getconn /net/p:# weight
getconn /net/p:0-1 weight
getconn /net/p weight
setconn /net/p:@/net/s2 weight 3
showconn /net/p:@/net/s2 weight
connect /net/p to /net/s2
setconn /net/p:0 weight 7
delete_connection /net/p /net/s2
showconn /net/p:@/net/s2 weight
delete_connection /net/p /net/nothing
cstat /net/p
cstat -count /net/p
cstat /net/p /net/s2
create synapse /x
create axonlink /net/q
connect /net/q to /net/s with compartment
delete /net/s3
showconn /net/p:# target

function grid(name)
  int i
  int j
  create neutral /{name}
  for (i = 0; i < 3; i = i + 1)
    for (j = 0; j < 3; j = j + 1)
      create axon /{name}/p[{i * 3 + j}]
      position /{name}/p[{i * 3 + j}] {i} {j} 0
      create tabgate /{name}/s[{i * 3 + j}]
      position /{name}/s[{i * 3 + j}] {i} {j} 0
    end
  end
end
grid g
region_connect /g/p[] to /g/s[] with defsynapse 0 0 1.0
cstat /g/p[] /g/s[]
grid h
region_connect /h/p[] to /h/s[] defsynapse -rel 0 1 1 -1 -1 1 1
cstat /h/p[]
grid k
region_connect /k/p[] /k/s[] defsynapse 1 1 -0.5 -0.5 0.5 0.5 1 1 1.5 1.5 2.5 2.5
cstat /k/p[]
grid m
region_connect /m/p[] /m/s[] defsynapse 2 1 -1 -1 3 3 0 0.5 0.5 1.5 1.5 0
cstat /m/p[]
region_connect /m/p[] /m/s[] defsynapse 2 1 -1 -1 3 3
