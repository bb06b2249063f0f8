// korvale
// A spikehistory's file belongs to the last run: RESET empties it (unless
// append is set) even when the run has no spike, so an earlier run's lines
// do not stay behind looking current. A spike source whose input stays
// below its threshold (Vm 0 against thresh 1) fires nothing.
function show(file)
  str line
  openfile {file} r
  line = {readfile {file} -linemode}
  echo {file}": '"{line}"'"
  closefile {file}
end
setclock 0 1e-3
openfile old.txt w
writefile old.txt "an earlier run's spike"
closefile old.txt
openfile kept.txt w
writefile kept.txt "an earlier run's spike"
closefile kept.txt
create compartment /c
create spikegen /c/spike
setfield /c/spike thresh 1 abs_refract 0
addmsg /c /c/spike INPUT Vm
create spikehistory /h
setfield /h filename old.txt
addmsg /c/spike /h SPIKESAVE
create spikehistory /k
setfield /k filename kept.txt append 1
addmsg /c/spike /k SPIKESAVE
useclock /c/spike 0
addtask Simulate /c/spike -action PROCESS
reset
step 10
show old.txt
show kept.txt
