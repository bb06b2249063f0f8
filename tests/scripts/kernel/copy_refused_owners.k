// korvale
// A refused copy of a tree that holds data-owning elements leaves every one
// of them whole, whether their COPY ran before the refusal (/m: the
// refusing channel is the last child) or not at all (/n: it is the first).
// Each tree holds a table (entry 2 is 7), a text ("two words"), a passive
// buffer with events at times 1 and 3 (amplitudes 10 and 30) and a
// res_asc_file writing its source's x = 0.5 at every step of dt 1; the
// channel refuses because of its SPIKE message. After the refusals the
// values read back unchanged, and three steps write the lines "0 0.5",
// "1 0.5" and "2 0.5" to each file.
silent 2
setclock 0 1
addtask Simulate /##[CLASS=output] -action PROCESS
create spikegen /g
create neutral /src
setfield /src x 0.5
function parts(path)
  create table {path}/tab
  call {path}/tab TABCREATE 4 0 1
  setfield {path}/tab table->table[2] 7
  create text {path}/txt
  setfield {path}/txt str "two words"
  create passive_buffer {path}/buf
  echo {putevent {path}/buf 3 30 1 10}
  create res_asc_file {path}/res
  setfield {path}/res filename {substring {path} 1}.txt time_res 0 leave_open 1
  addmsg /src {path}/res SAVE x
end
function channel(path)
  create synchan {path}/syn
  setfield {path}/syn tau1 1e-3 tau2 2e-3 gmax 1e-9
  addmsg /g {path}/syn SPIKE
end
create neutral /m
parts /m
channel /m
create neutral /n
channel /n
parts /n
reset
step 1
copy /m /m2
copy /n /n2
str t
foreach t (/m /n)
  echo {t} {exists {t}2} {getfield {t}/tab table->table[2]} {getfield {t}/txt str} \
       {getfield {t}/buf event[1].time} {getfield {t}/buf event[1].magnitude} \
       {getfield {t}/buf event[2].time} {getfield {t}/buf event[2].magnitude} {getfield {t}/syn nsynapses}
end
reset
step 3
delete /m
delete /n
reclaim
sh cat m.txt n.txt
