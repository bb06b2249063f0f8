// korvale
// The projection weight and delay rules on hand-placed targets of a
// projection /p at the origin: a at (1, 0), b at (3, 1), c at (0, 2), at
// planar distances 1, sqrt 10 = 3.162278 and 2 (z is ignored).
// expweight rate 0, max 2, min 1: every weight 2; rate -1:
// e^-d + 1 = 1.367879, 1.042329, 1.135335 (records newest first: c, b, a).
// scaleweight 0.5 halves them; radialdelay 2: delays 2d = 4, 6.324555, 2.
// radialdelay -uniform 1 2: one factor per projection, so every delay / d
// is the same number in [1, 2).
// affdelay 45 -vx 1 -vy 2 on a target at (3, 1): x0 = min(3, 1/tan 45) = 1,
// delay = 2/1 + sqrt(2)/2 = 2.707107; affweight 90 1 0 0: weight 1;
// affweight 45 2 -1 -0.5 0.5: w1 = e^-2 1.5 + 0.5, weight =
// (w1 - 0.5) e^(-0.5 sqrt 2) + 0.5 = 0.600094.
// expsum over a, b, c from the origin: rate 0, max 1, min 0 gives the count
// 3; rate -1 gives e^-1 + e^-2 + e^-sqrt10 = 0.545544.
// setspatialfield on compartments at distances 1 and 2: exponential
// (lambda 1) e^-1, e^-2; Gaussian (sigma 1) e^-0.5, e^-2.
// normalize_synapses -scale 1: into t1 weights 1 (from n1) and 3 (from n2)
// become 0.25 and 0.75; into t2 weight 3 becomes 1; t3 is not a target
// and keeps 5.
maxerrors 50
create axon /p
create tabgate /a
create tabgate /b
create tabgate /c
position /a 1 0 5
position /b 3 1 0
position /c 0 2 -4
connect /p to /a with defsynapse
connect /p to /b
connect /p to /c
function weights(path)
  echo {getconn {path}:0 weight} {getconn {path}:1 weight} {getconn {path}:2 weight}
end
function delays(path)
  echo {getconn {path}:0 delay} {getconn {path}:1 delay} {getconn {path}:2 delay}
end
expweight /p 0 2 1
weights /p
expweight /p -1 2 1
weights /p
scaleweight /p 0.5
weights /p
radialdelay /p 2
delays /p
radialdelay /p 2 -uniform 1 2
radialdelay /p
float r0
float r1
float r2
radialdelay /p -uniform 1 2
r0 = {getconn /p:0 delay} / 2
r1 = {getconn /p:1 delay} / {sqrt 10}
r2 = {getconn /p:2 delay} / 1
echo same {{abs {r0 - r1}} < 1e-5} {{abs {r0 - r2}} < 1e-5} range {r0 >= 1} {r0 < 2}
create axon /p2
connect /p2 to /a with defsynapse
scaleweight /p[],/p2 0
weights /p
echo {getconn /p2:0 weight}
// A compartment has no connection list: skipped with a warning.
create compartment /cell
expweight /p,/cell 0 3 1
weights /p

create axon /pa
connect /pa to /b with defsynapse
affdelay /pa 45 -vx 1 -vy 2
echo {getconn /pa:0 delay}
affdelay /pa 45 -vx 1
affdelay /pa 45 -vx 0 -vy 1
affdelay /pa 45 -uniformvx 0 1 -vy 1
affdelay /pa 45 -speed 1
affdelay /pa
affweight /pa 90 1 0 0
echo {getconn /pa:0 weight}
affweight /pa 45 2 -1 -0.5 0.5
echo {getconn /pa:0 weight}
affweight /pa 45 2

echo {expsum /a,/b,/c 0 1 0 0 0} {expsum /a,/b,/c -1 1 0 0 0}
create compartment /c1
create compartment /c2
position /c1 0 1 0
position /c2 2 0 7
setspatialfield /c1,/c2 Vm 1 0 0 0 0 -exponential 1
echo {getfield /c1 Vm} {getfield /c2 Vm}
setspatialfield /c1,/c2 Vm 1 0 0 0 0 -gaussian 1
echo {getfield /c1 Vm} {getfield /c2 Vm}
setspatialfield /c1,/c2 Vm 1 0 0 0 0

create neutral /n
create axon /n/p[0]
create axon /n/p[1]
create tabgate /n/t1
create tabgate /n/t2
create tabgate /n/t3
connect /n/p[0] to /n/t1 with defsynapse
connect /n/p[0] to /n/t2
connect /n/p[1] to /n/t1 with defsynapse
connect /n/p[1] to /n/t3
setconn /n/p[0]:0 weight 3
setconn /n/p[1]:1 weight 3
setconn /n/p[1]:0 weight 5
normalize_synapses /n/p[] /n/t1,/n/t2 -scale 1
echo {getconn /n/p[0]:1 weight} {getconn /n/p[1]:1 weight} {getconn /n/p[0]:0 weight} {getconn /n/p[1]:0 weight}
normalize_synapses /n/p[] /n/t1
normalize_synapses /n/p[],/n/t1 /n/t1 -scale 2
echo {getconn /n/p[0]:1 weight}
