// korvale
// The variants' registration and record keeping, against their rules:
// - a new hebbsynchan has max_weight 100 and post_thresh_lo -0.065; a new
//   facsynchan has fac_depr_on 1, max_fac -1 and nodes_per_synapse 1 (set
//   by CREATE); facsynchan has no frequency field to show;
// - a message that reads synapse[2].weight of a hebbsynchan follows the
//   record when the SPIKE message of synapse 1 is deleted (the record moves
//   to index 1): a spikegen with threshold 4 reading that weight (5) fires;
// - zero time constants (the defaults) are reported at RESET;
// - copies of variants with SPIKE messages are refused with their texts.
create hebbsynchan /h
echo {getfield /h max_weight} {getfield /h post_thresh_lo} {getfield /h change_weights}
create facsynchan /f
echo {getfield /f fac_depr_on} {getfield /f max_fac} {getfield /f nodes_per_synapse}
create spikegen /src
addmsg /src /h SPIKE
addmsg /src /h SPIKE
addmsg /src /h SPIKE
setfield /h synapse[2].weight 5 synapse[1].weight 2
create spikegen /reader
setfield /reader thresh 4
addmsg /h /reader INPUT synapse[2].weight
deletemsg /h 1 -incoming
echo {getfield /h nsynapses} {getfield /h synapse[1].weight}
setclock 0 1e-4
addtask Simulate /reader -action PROCESS
reset
step
echo reader state {getfield /reader state}
copy /h /h2
addmsg /src /f SPIKE
copy /f /f2
