// korvale
// Gates with constant rates (b = 0, c = 0 and f = 1e30, so that
// rate = a/exp(~0) = a): m with alpha 3, beta 1 has m = 3/4; h with 1 and 1
// has h = 1/2; n with 1 and 3 has n = 1/4. Instantaneous gates sit at these
// values after one step. With gbar 2:
//   MULTGATE (m, 3), (h, 1):            Gk = 2 (27/64)(1/2)       = 0.421875
//   ADDGATE (n, 4) added, no RESET yet:  Gk unchanged              = 0.421875
//   after RESET:                         Gk = 2 (27/128 + 1/256)   = 0.4296875
// and Ik = (Ek - V) Gk with Ek 0.05 and V -0.01 from the VOLTAGE message.
// The squid m gate's alpha as a linoid (a = -4000, b = -1e5, c = -1,
// d = 0.04, f = -0.01) at its singular point V = -0.04 gives the limit
// b f = 1000 1/s (CALC_ALPHA), without a divide-by-zero report.
// CALC_MINF without a voltage reports and uses the gate's activation.
// hh_channel: a gate name other than X or Y makes CALC_MINF 0/0, not a
// number; a call with one argument prints the usage.
setclock 0 1e-4
create neutral /src
addfield /src v
setfield /src v -0.01
create vdep_gate /m
setfield /m alpha_A 3 alpha_F 1e30 beta_A 1 beta_F 1e30 instantaneous 1
create vdep_gate /h
setfield /h alpha_A 1 alpha_F 1e30 beta_A 1 beta_F 1e30 instantaneous 1
create vdep_gate /n
setfield /n alpha_A 1 alpha_F 1e30 beta_A 3 beta_F 1e30 instantaneous 1
create vdep_channel /chan
setfield /chan gbar 2 Ek 0.05
addmsg /src /chan VOLTAGE v
addmsg /m /chan MULTGATE m 3
addmsg /h /chan MULTGATE m 1
addtask Simulate /##[CLASS=gate] -action PROCESS
addtask Simulate /##[CLASS=channel] -action PROCESS
reset
step
echo {getfield /m m} {getfield /h m} {getfield /n m}
echo {getfield /chan Gk} {getfield /chan Ik}
addmsg /n /chan ADDGATE m 4
step
echo {getfield /chan Gk}
reset
echo {getfield /chan Gk}

create vdep_gate /lin
setfield /lin alpha_A -4000 alpha_B -1e5 alpha_C -1 alpha_D 0.04 alpha_F -0.01
echo {call /lin CALC_ALPHA -0.04}
setfield /m instantaneous 0 activation 0
echo {call /m CALC_MINF}

create hh_channel /hh
str r = {call /hh CALC_MINF Z -0.065}
echo {"Z gate: " @ r}
call /hh CALC_MINF X
