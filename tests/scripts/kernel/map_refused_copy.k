// korvale
// createmap of a prototype whose channel refuses its COPY (it has a
// SPIKE message) makes no map at all: none of the 4 copies is left under
// /grid, and the prototype keeps its one synapse of weight 4 through
// steps and its own deletion.
silent 2
create spikegen /g
create neutral /model
create compartment /model/c
create synchan /model/c/s
setfield /model/c/s tau1 1e-3 tau2 2e-3 gmax 1e-9
addmsg /g /model/c/s SPIKE
setfield /model/c/s synapse[0].weight 4
create neutral /grid
createmap /model /grid 2 2
echo {countelementlist /grid/#} {getfield /model/c/s synapse[0].weight} {getfield /model/c/s nsynapses}
reset
step 5
delete /model
reclaim
step 1
echo done
