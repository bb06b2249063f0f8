//korvale
// What SETUP refuses, and the failures that delete the solver element. The
// expected lines are the solver's own texts; a path must form one tree of
// compartments of one type, so a cycle of parents or two separate trees
// fail as well. Each failure that takes the failure path also deletes the
// solver (exists 0); a refusal keeps it.
maxerrors 100
setclock 0 1e-4
create neutral /cell
create compartment /cell/a
create compartment /cell/b
addmsg /cell/a /cell/b AXIAL Vm
addmsg /cell/b /cell/a RAXIAL Ra Vm
create symcompartment /cell/s
create neutral /mp
create compartment /mp/p1
create compartment /mp/p2
create compartment /mp/x
addmsg /mp/p1 /mp/x AXIAL Vm
addmsg /mp/p2 /mp/x AXIAL Vm
create neutral /cy
create compartment /cy/a
create compartment /cy/b
addmsg /cy/a /cy/b AXIAL Vm
addmsg /cy/b /cy/a AXIAL Vm
create neutral /two
create compartment /two/x
create compartment /two/y
create neutral /cr
create compartment /cr/r
create compartment /cr/a
create compartment /cr/b
addmsg /cr/a /cr/b AXIAL Vm
addmsg /cr/b /cr/a AXIAL Vm
function try(name, path)
    create hsolve {name}
    setfield {name} path {path}
    call {name} SETUP
    echo {name} {exists {name}}
end
try /e1 /nothing
try /e2 /cell
try /e3 /cell/#
try /e4 /mp/#
try /e5 /cy/#
try /e6 /two/#
try /e7 /cr/#
create hsolve /e8
setfield /e8 path /cell/#[TYPE=compartment]
useclock /e8 5
call /e8 SETUP
echo /e8 {exists /e8} {getfield /e8 ncompts}
create hsolve /e9
setfield /e9 path /cell/#[TYPE=compartment] chanmode 7
call /e9 SETUP
echo /e9 {exists /e9} {getfield /e9 chanmode}
create hsolve /good
setfield /good path /cell/#[TYPE=compartment]
call /good SETUP
call /good SETUP
echo /good {getfield /good ncompts} {getfield /good nfuncs} {getfield /good symflag}
addtask Simulate /good -action PROCESS
resched
step 1
