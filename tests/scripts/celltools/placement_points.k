// korvale
// plane and egg coordinate files. Expected values by hand:
//   plane 100 x 100 spaced 10: x and y run -50, -40, ..., 40, so 10 x 10 =
//     100 points, the first (-50, -50, 0), the last (40, 40, 0).
//   -ellipse keeps px^2/50^2 + py^2/50^2 <= 1: per row px = -50..40 the
//     count of py in -50..40 with py^2 <= 2500 - px^2 is 1, 7, 9, 9, 9, 10,
//     9, 9, 9, 7: 79 points.
//   -center 5 5 -normal shifts every point by (5, 5) and adds the normal
//     (0, 0, 1): first line -45 -45 0 0 0 1.
//   plane with x 0 writes no point; spacings not above 0 are refused.
//   egg 100 60 80 spacing 5 with normals: every point satisfies
//     (x/50)^2 + (y/30)^2 + (z/40)^2 = 1 within 1e-5, every normal is the
//     unit vector along (x/50^2, y/30^2, z/40^2), and the first point is the
//     top pole (0, 0, 40) with normal (0, 0, 1). The count printed is the
//     number of lines written.
plane pl.txt 100 100 10 10
sh "head -1 pl.txt; tail -1 pl.txt; wc -l < pl.txt"
plane el.txt 100 100 10 10 -ellipse
plane cn.txt 100 100 10 10 -center 5 5 -normal
sh "head -1 cn.txt"
plane zero.txt 0 100 10 10
sh "wc -c < zero.txt"
plane bad.txt 100 100 0 10
plane bad.txt 100 100 10 -1
egg egg.txt 100 60 80 5 -normal > eggcount.txt
sh "head -1 egg.txt"
sh "awk -v n=$(wc -l < egg.txt) '{print ($1 == n) ? \"count matches the lines\" : \"count differs\"}' eggcount.txt"
sh "awk 'function abs(v){return v<0?-v:v} {e=($1/50)^2+($2/30)^2+($3/40)^2-1; if (abs(e)>m) m=abs(e); gx=$1/2500; gy=$2/900; gz=$3/1600; g=sqrt(gx*gx+gy*gy+gz*gz); d=abs($4-gx/g)+abs($5-gy/g)+abs($6-gz/g); if (d>dm) dm=d} END {print (m < 1e-5) ? \"on the ellipsoid\" : \"off by \" m; print (dm < 1e-5) ? \"normals along the gradient\" : \"normal off by \" dm; print (NR > 100) ? \"many points\" : \"few points\"}' egg.txt"
egg egg2.txt 100 60 80 0
egg egg2.txt 100 60 80 -3
