// korvale
// tabgate. Without tables alpha = beta = 1, so m relaxes toward 0.5:
// exponential Euler with dt 0.1 gives m = 0.5 (1 - e^(-0.2 k)) after k
// steps (0.0906346 after one). With tables alpha = 2, beta = 6 (constant)
// an instantaneous gate is 2/8 = 0.25; a PRD_ALPHA of 0 and a SUM_ALPHA of
// 0.1 make alpha 0.1, m = 0.1/6.1 = 0.0163934. EREST wins at RESET.
setclock 0 0.1
create tabgate /g
addtask Simulate /g -action PROCESS
reset
echo fresh {getfield /g m}
step
echo one {getfield /g m}
call /g TABCREATE alpha 10 -1 1
call /g TABCREATE beta 10 -1 1
setfield /g alpha ==,2
setfield /g beta ==,6
setfield /g instantaneous 1
step
echo instant {getfield /g m}
echo minf {call /g CALC_MINF -0.05} {getfield /g activation} {call /g CALC_ALPHA 0.3} {call /g CALC_BETA}
create table /zero
create table /tenth
setfield /tenth output 0.1
addmsg /zero /g PRD_ALPHA output
addmsg /tenth /g SUM_ALPHA output
step
echo modulated {getfield /g m}
create table /v
setfield /v output 0.5
create table /rest
setfield /rest output -0.5
setfield /g alpha =i,1
addmsg /rest /g EREST output
addmsg /v /g VOLTAGE output
reset
echo erest {getfield /g activation}
setfield /g alpha->sy 2
echo scaled {getfield /g alpha->table[3]} {getfield /g alpha->sy}
call /g TABCREATE alpha 10 -1
call /g TABCREATE gamma 10 -1 1
call /g TABFILL delta 10 0
