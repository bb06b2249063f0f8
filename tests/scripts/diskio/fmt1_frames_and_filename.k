// korvale
// Frame i of a file written with dt 0.1 holds the value i (set before each
// step). Read back at the same step, step k runs at time (k-1)*0.1, a sum of
// steps that often lies a hair below (k-1) times the file's float32 step,
// and must still read frame k-1: the values read are 0, 1, ..., 29 in turn
// (truncating (k-1)*0.1 / float32(0.1) gives k-2 for every k above 1).
// Setting filename to a path that cannot be opened reports it and leaves the
// element with its file and children.
setclock 0 0.1
create neutral /a
create diskio /d -filename f.fmt -accessmode w -fileformat FMT1
addmsg /a /d SAVE x
addtask Simulate /d -action PROCESS
reset
int i
for (i = 0; i < 30; i = i + 1)
  setfield /a x {i}
  step 1
end
setfield /d filename /no/such/dir/g.fmt
echo {getfield /d filename}
le /d
delete /d
create diskio /r -filename f.fmt
create table /tb
call /tb TABCREATE 10 0 10
deletetasks
addtask Simulate /r -action PROCESS
reset
addmsg /r /tb INPUT val[0][0]
str line = ""
for (i = 0; i < 30; i = i + 1)
  step 1
  line = line @ " " @ {getfield /r val[0][0]}
end
echo {line}
