# Checks a spike file of shared_spikegens_model.k against the spike times
# worked out for its driven generators, and the order of each step's lines.
# Usage: awk [-v solved=1] -f shared_spikegens.awk drive.txt spikes.txt
#
# A driven compartment (Rm 1e8 ohm, Cm 1e-10 F, Em = initVm = -70 mV, no
# channel) charged by the current I steps under exponential Euler, exact for
# a constant drive: Vm after n steps is Vinf + (V0 - Vinf) exp(-n dt / tau),
# Vinf = Em + I Rm, tau = Rm Cm. Its generator (threshold -50 mV) reads Vm
# after the compartment's step, so it first fires at the step n1 = the
# smallest n with n > k = (tau/dt) ln((Vinf - V0) / (Vinf - threshold)),
# and, Vm rising on towards Vinf, every m steps after (a refractory period
# of m + 1/4 steps); a spike of step n is logged at time (n - 1) dt.
# Paths are logged without a "[0]", as the program names them.
function key(p) { gsub(/\[0\]/, "", p); return p }
BEGIN { dt = 1e-4; rm = 1e8; cm = 1e-10; em = -0.07; th = -0.05; steps = 300 }
FNR == NR {
  g = key($1); inj = $2; m = $3
  vinf = em + inj * rm
  k = rm * cm / dt * log((vinf - em) / (vinf - th))
  n1 = int(k) + 1
  if (k - int(k) < 1e-6 || k - int(k) > 1 - 1e-6) near++  # too close to tell
  want[g] = ""
  for (n = n1; n <= steps; n += m) want[g] = want[g] sprintf(" %.6f", (n - 1) * dt)
  ndriven++
  next
}
{
  g = $1; t = $2
  if (g in want) got[g] = got[g] " " t
  # Within one step the generators fire in list order: the driven ones by
  # index, then the receivers by index; receivers under solvers (solved=1)
  # fire in the solvers' pass, before the generators'.
  idx = g; sub(/.*c\[/, "", idx); sub(/\].*/, "", idx); if (idx !~ /^[0-9]+$/) idx = 0
  rank = ((g ~ /^\/rcv/) != (solved == 1) ? 100000 : 0) + idx
  if (t == last_t && rank <= last_rank) disorder++
  last_t = t; last_rank = rank
  if (g ~ /^\/rcv/) received++
}
END {
  good = 0
  for (g in want) if (got[g] == want[g]) good++; else if (bad++ < 3) print "differs: " g ":" got[g] " / worked:" want[g]
  printf "driven generators at the worked times: %d of %d, %d too near a step boundary to tell\n", good, ndriven, near + 0
  printf "lines of a step out of list order: %d\n", disorder + 0
  if (received > 500) print "the receivers fire"
}
