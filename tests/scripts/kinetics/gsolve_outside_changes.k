// korvale
// Counts that change otherwise than by the solver's events reach every
// method at the step they change, the next-reaction method's heap included.
// A + E -> B (kf 1, one A) starts with E at 0, so nothing can happen; after
// 5 steps E becomes 1, once set by a script and once by a SLAVE message from
// a table into a plain pool the solver does not take. Within the next 100
// time units B is made but for a chance of e^-100.
setclock 0 0.1
create neutral /m
create gsolve /m/g
create kpool /m/A
create kpool /m/B
setfield /m/A nInit 1
create kreac /m/r
setfield /m/r kf 1
addmsg /m/A /m/r SUBSTRATE n
addmsg /m/B /m/r PRODUCT n
addmsg /m/r /m/A REAC A B
addmsg /m/r /m/B REAC B A
function partner(type)
  create {type} /m/E
  addmsg /m/E /m/r SUBSTRATE n
  addmsg /m/r /m/E REAC A B
end
create table /src
setfield /src output 0
ce /m
int m
foreach m (1 2 3)
  setfield g method {m}
  partner kpool
  reset
  step 5
  setfield E n 1
  step 1000
  echo method {m} set by a script B {getfield B n}
  delete E
  partner pool
  setfield E slave_enable 1
  addmsg /src E SLAVE output
  setfield /src output 0
  reset
  step 5
  setfield /src output 1
  step 1000
  echo method {m} set by a message B {getfield B n}
  delete E
end
