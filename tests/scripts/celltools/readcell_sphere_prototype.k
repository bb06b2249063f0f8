// korvale
// A *compt prototype of length 0 makes every later line a sphere. Read
// three ways: with *compt naming a prototype of len 0 the warning comes once
// (at d1, the first line with a length, not again at d2) and the lines are
// spheres (len 0); with *cylindrical after it, and with a prototype of a
// nonzero len, no warning and d1, d2 are 10 um cylinders. The summary counts
// the cell's root among the others.
float RM = 1
float RA = 1
float CM = 0.01
create neutral /library
create compartment /library/compartment
create compartment /library/ball
create compartment /library/rod
setfield /library/rod len 1e-5
function cellfile(file, proto, extra)
  openfile {file} w
  writefile {file} "*relative"
  writefile {file} "*compt "{proto}
  if ({strlen {extra}} > 0)
    writefile {file} {extra}
  end
  writefile {file} "soma none 0 0 20 20"
  writefile {file} "d1 soma 10 0 0 2"
  writefile {file} "d2 d1 10 0 0 2"
  closefile {file}
end
cellfile ball.p /library/ball ""
cellfile fixed.p /library/ball "*cylindrical"
cellfile rod.p /library/rod ""
readcell ball.p /ball
echo ball: {getfield /ball/d1 len} {getfield /ball/d2 len}
readcell fixed.p /fixed
echo fixed: {getfield /fixed/d1 len} {getfield /fixed/d2 len}
readcell rod.p /rod
echo rod: {getfield /rod/d1 len} {getfield /rod/d2 len}
