// korvale
// A rate record without a slope, or without an inner power, says so once
// and not at every evaluation: act_ss has slope 0, act_tau in_exp_power 0
// (both still give their constant rate: min 0.5 and 0.01), over a
// reset and 20 steps of two channels. Deleting a channel lets the
// remaining one's records say it anew once (a deleted record's place may
// hold a new one).
setclock 0 1e-3
function chan(path)
  create inf_tau_chan {path}
  setfield {path} act_ss.min 0.5 act_tau.min 0.01 act_tau.slope 1 act_power 1 Gbar 1
  addtask Simulate {path} -action PROCESS
end
chan /a
chan /b
reset
step 20
echo rates {getfield /a act_ss.rate_const} {getfield /b act_tau.rate_const}
delete /b
step 20
echo done
