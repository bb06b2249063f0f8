// korvale
// A copy refused by a handler leaves its source whole. For each synaptic
// channel type, /a<type> holds a table (its COPY makes a private copy) and
// then a channel with a SPIKE message, whose COPY refuses; /b<type> is an
// untouched twin of it. After the refused copy of /a<type> nothing of the
// copy is left, the channel still has its one synapse with weight 5 and the
// table its values; after 300 steps of 10 us it has answered the spike
// exactly as its twin (same Gk, above 0, same weight, which the Hebbian
// channel changes); deleting it and stepping on reports nothing.
setclock 0 1e-5
create compartment /c
setfield /c Rm 1e8 Cm 1e-10 Em 0 initVm 0
create spikegen /g
setfield /g thresh -1 abs_refract 10
addmsg /c /g INPUT Vm
addtask Simulate /##[CLASS=synchannel] -action INIT
addtask Simulate /g -action PROCESS
addtask Simulate /##[CLASS=synchannel] -action PROCESS
function cell(path, type)
  create neutral {path}
  create table {path}/tab
  call {path}/tab TABCREATE 4 0 1
  setfield {path}/tab table->table[2] 7
  create {type} {path}/syn
  setfield {path}/syn tau1 1e-3 tau2 2e-3 gmax 1e-9
  addmsg /g {path}/syn SPIKE
  setfield {path}/syn synapse[0].weight 5
end
str t
foreach t (synchan hebbsynchan facsynchan)
  cell /a{t} {t}
  cell /b{t} {t}
  copy /a{t} /c{t}
  echo {t} {exists /c{t}} {getfield /a{t}/syn nsynapses} {getfield /a{t}/syn synapse[0].weight} \
       {getfield /a{t}/tab table->table[2]}
end
silent 2
reset
step 300
foreach t (synchan hebbsynchan facsynchan)
  echo {t} {{getfield /a{t}/syn Gk} == {getfield /b{t}/syn Gk}} {{getfield /a{t}/syn Gk} > 0} \
       {{getfield /a{t}/syn synapse[0].weight} == {getfield /b{t}/syn synapse[0].weight}}
  delete /a{t}/syn
end
reclaim
step 10
echo done
