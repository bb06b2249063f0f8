// korvale
// volume_connect on five projections and five segments. Projections at
// (0,0,0) (5,5,5) (9,0,0) (8,8,0) (1,1,1); segments at (0,0,0) (0.5,0,0)
// (5,5,5.9) (9,0,1.1) (3,3,3). Counts by hand:
// no masks: 5 x 5 = 25. Source ellipsoid of semi-axes 10 at the origin
// (x^2+y^2+z^2 <= 100): all but (8,8,0) (128), so 4 x 5 = 20; the same as a
// box (-10..10): 25. A shell (radius 10, then excluding radius 2 (the later
// record decides): (0,0,0) and (1,1,1) drop out): 2 x 5 = 10. A later
// ellipsoid with a zero semi-axis ends the scan: nothing, 0.
// -rel with a unit ellipsoid around each projection: (0,0,0) reaches
// (0,0,0) and (0.5,0,0); (5,5,5) reaches (5,5,5.9) (0.81); (9,0,0) misses
// (9,0,1.1) (1.21): 3. -rel -box (half-widths 1): also (1,1,1) reaches
// (0,0,0) and (0.5,0,0) (bounds inclusive): 5. -box alone with a
// destination box of half-width 1 at the origin: 5 x 2 = 10.
// Probability 0: no pair (a draw is exactly 0 with probability 0).
// cstat widens its source box with every projection from the first one
// that has a connection on, so it spans (0,0,0)..(9,8,5) in each case.
function points(name)
  create neutral /{name}
  create axon /{name}/p[0]
  create axon /{name}/p[1]
  create axon /{name}/p[2]
  create axon /{name}/p[3]
  create axon /{name}/p[4]
  position /{name}/p[1] 5 5 5
  position /{name}/p[2] 9 0 0
  position /{name}/p[3] 8 8 0
  position /{name}/p[4] 1 1 1
  create tabgate /{name}/s[0]
  create tabgate /{name}/s[1]
  create tabgate /{name}/s[2]
  create tabgate /{name}/s[3]
  create tabgate /{name}/s[4]
  position /{name}/s[1] 0.5 0 0
  position /{name}/s[2] 5 5 5.9
  position /{name}/s[3] 9 0 1.1
  position /{name}/s[4] 3 3 3
end
points a
volume_connect /a/p[] to /a/s[] defsynapse 0 0
cstat /a/p[]
points b
volume_connect /b/p[] /b/s[] with defsynapse 1 1 0 0 0 10 10 10 0
cstat /b/p[]
points c
volume_connect /c/p[] /c/s[] defsynapse -box 1 1 0 0 0 10 10 10 0
cstat /c/p[]
points d
volume_connect /d/p[] /d/s[] defsynapse 2 1 0 0 0 10 10 10 -1 0 0 0 2 2 2 0
cstat /d/p[]
points e
volume_connect /e/p[] /e/s[] defsynapse 2 1 0 0 0 10 10 10 1 0 0 0 0 1 1 0
cstat /e/p[]
points f
volume_connect /f/p[] /f/s[] defsynapse -rel 0 1 1 0 0 0 1 1 1
cstat /f/p[]
points g
volume_connect /g/p[] /g/s[] defsynapse -rel -box 0 1 1 0 0 0 1 1 1
cstat /g/p[]
points h
volume_connect /h/p[] /h/s[] defsynapse -box 0 1 1 0 0 0 1 1 1
cstat /h/p[]
points k
volume_connect /k/p[] /k/s[] defsynapse 0 0 0
cstat /k/p[]
volume_connect /k/p[] /k/s[] defsynapse 2 1 0 0 0 1 1 1
volume_connect /k/p[] /k/s[] nosuchtype 0 0
volume_connect /k/p[] /k/s[] synapseA 0 0
volume_connect /k/p[]
