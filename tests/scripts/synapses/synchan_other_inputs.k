// korvale
// A channel reads its VOLTAGE and ACTIVATION messages on every step however
// many SPIKE messages came before them. A randomspike of rate 1e6/s fires on
// every step of 0.1 ms (its per-step probability is above 1) into synchan,
// hebbsynchan and facsynchan through three SPIKE messages each, and only
// then gets each channel its VOLTAGE message from a constant -0.07 V. So
// Ik/Gk = Ek - Vm = 0.05 - (-0.07) = 0.12 for all three, before and after
// one SPIKE message is deleted. A synchan fed by three silent SPIKE messages
// and then an ACTIVATION of 1000/s has the Gk of a twin fed by the
// ACTIVATION alone.
setclock 0 1e-4
create randomspike /r
setfield /r rate 1e6 abs_refract 0
create spikegen /silent
setfield /silent thresh 10
create spikegen /vm
setfield /vm thresh -0.07
create spikegen /act
setfield /act thresh 1000
str c
foreach c (synchan hebbsynchan facsynchan)
  create {c} /{c}
  setfield /{c} Ek 0.05 tau1 1e-3 tau2 2e-3 gmax 1e-9
  addmsg /r /{c} SPIKE
  addmsg /r /{c} SPIKE
  addmsg /r /{c} SPIKE
  addmsg /vm /{c} VOLTAGE thresh
end
create synchan /a
create synchan /b
setfield /a tau1 1e-3 tau2 2e-3 gmax 1e-9
setfield /b tau1 1e-3 tau2 2e-3 gmax 1e-9
addmsg /silent /a SPIKE
addmsg /silent /a SPIKE
addmsg /silent /a SPIKE
addmsg /act /a ACTIVATION thresh
addmsg /act /b ACTIVATION thresh
addtask Simulate /##[CLASS=synchannel] -action INIT
addtask Simulate /r -action PROCESS
addtask Simulate /##[CLASS=synchannel] -action PROCESS
reset
step 5
function ratios
  foreach c (synchan hebbsynchan facsynchan)
    echo {c} {{getfield /{c} Ik} / {getfield /{c} Gk}}
  end
end
ratios
deletemsg /synchan 1 -incoming
deletemsg /hebbsynchan 1 -incoming
deletemsg /facsynchan 1 -incoming
step 5
ratios
echo twins {{getfield /a Gk} > 0 && {getfield /a Gk} == {getfield /b Gk}}
