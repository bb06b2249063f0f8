// korvale
// A spikehistory names each sender by its message's place among the
// element's SPIKESAVE messages, counted from 1 in the order they were
// added. Three sources fire once each at time 0 (held above threshold,
// refractory for the whole run); after the first source's message is
// deleted the other two move up to 1 and 2, and a message added again for
// the first source comes last, as number 3. Each run's file is shown whole.
function show(file)
  str line
  openfile {file} r
  line = {readfile {file} -linemode}
  while (!{eof {file}})
    echo "'"{line}"'"
    line = {readfile {file} -linemode}
  end
  closefile {file}
  echo "--"
end
setclock 0 1e-3
create compartment /c
setfield /c initVm 0.5
create spikehistory /h
setfield /h filename spikes.txt
str s
foreach s (a b c)
  create spikegen /c/{s}
  setfield /c/{s} thresh 0 abs_refract 1
  addmsg /c /c/{s} INPUT Vm
  addmsg /c/{s} /h SPIKESAVE
end
addtask Simulate /c/# -action PROCESS
reset
step 3
show spikes.txt
deletemsg /h 0 -incoming
reset
step 3
show spikes.txt
addmsg /c/a /h SPIKESAVE
reset
step 3
show spikes.txt
