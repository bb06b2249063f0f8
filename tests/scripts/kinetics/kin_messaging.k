// korvale
// The fast message table's fallbacks and safeguards.
// 1. A reaction whose KF comes from a float field (another reaction's kf)
//    reverts to the old message walk with the two warning lines, and gives
//    the same A <-> B run as the fast path with kf set directly: the two
//    counts print equal.
// 2. A mirror pool shows its master's state after every step, and a REAC
//    message sent to the mirror acts on the master: a source-only reaction
//    (kf 10) feeding the mirror raises the master by 10 per unit time.
// 3. A cycle of MIRROR messages is refused at RESET, and the pool is not
//    stepped (no endless recursion).
// 4. A substrate deleted after RESET is not read: the reaction reports that
//    its messages changed and waits for the next reset.
setclock 0 0.01
addtask Simulate /##[CLASS=segment][CLASS!=concentration] -action PROCESS
addtask Simulate /##[CLASS=concentration] -action PROCESS
function ab(path, slow)
  create neutral {path}
  create pool {path}/A
  create pool {path}/B
  setfield {path}/A nInit 90
  create reac {path}/r
  setfield {path}/r kf 0.2 kb 0.1
  if ({slow})
    create reac {path}/kfsrc
    setfield {path}/kfsrc kf 0.2
    addmsg {path}/kfsrc {path}/r KF kf
  end
  addmsg {path}/A {path}/r SUBSTRATE n
  addmsg {path}/B {path}/r PRODUCT n
  addmsg {path}/r {path}/A REAC A B
  addmsg {path}/r {path}/B REAC B A
end
ab /fast 0
ab /slow 1
reset
step 5 -time
echo same {{getfield /fast/A n} == {getfield /slow/A n}} mode {getfield /slow/r oldmsgmode}
deleteall -force
setclock 0 1
create pool /master
setfield /master nInit 5
create pool /mirror
addmsg /mirror /master MIRROR n
create reac /src
setfield /src kf 10
addmsg /src /mirror REAC B A
reset
step 2
echo master {getfield /master n} mirror {getfield /mirror n} {getfield /mirror Co}
create pool /a
create pool /b
create pool /c
addmsg /b /c MIRROR n
addmsg /a /b MIRROR n
addmsg /b /a MIRROR n
reset
step 1
echo cycle stepped
create pool /s
setfield /s nInit 10
create pool /p
create reac /r2
setfield /r2 kf 1
addmsg /s /r2 SUBSTRATE n
addmsg /p /r2 PRODUCT n
addmsg /r2 /p REAC B A
reset
delete /s
step 2
echo deleted {getfield /p n}
