//korvale
// Wildcard paths on a small tree of neutral elements. A component without
// brackets admits index 0 only; a bracket replaces that test. "##" lists
// descendants in pre-order; comma lists keep text order and duplicates.
// Positions: soma x = 0, soma[1] x = 5, soma[2] x = 10, soma[3] x = 15, so
// [x<=10] keeps soma, soma[1], soma[2] and every element at x = 0.
create neutral /cell
create neutral /cell/soma
create neutral /cell/soma[1]
create neutral /cell/soma[2]
create neutral /cell/soma[3]
create neutral /cell/dend
create neutral /cell/dend/spine
create neutral /cell/dend1
create neutral /cell/dend_long
create neutral /cell/dxxd
create neutral /cell/dendd
setfield /cell/soma[1] x 5
setfield /cell/soma[2] x 10
setfield /cell/soma[3] x 15
echo {el /cell/#}
echo {el /cell/#[]}
echo {el /cell/soma[1-3]}
echo {el /cell/##}
echo {el /cell/##[]}
echo {el /cell/##[TYPE=neutral]}
echo {el /cell/#[TYPE!=neutral]}
echo {el /cell/#[ISA=neutral][x>0]}
echo {el /cell/soma[][x<=10]}
echo {el /cell/#[][x>=5][x<15]}
echo {el /cell/dend#[]}
echo {el /cell/d??d[]}
echo {el /cell/soma,/cell/soma}
echo {el /cell/soma,}
echo {el /cell/dend/spine/..}
echo {el /cell/#/..}
echo {el /..}
echo {el /#[]}
echo {el /cell/#[CLASS=nosuch]}
echo {el /cell/#[CLASS=element]}
echo {el /cell/#[x]}
