# Checks the first step at which each channel of spike_network_pass_model.k
# conducts against the delivery rule of a spike with delay 0: a spike of
# generator j sent in step s (time (s-1) dt) is delivered by the channel's
# next step, which in a pass of c[0]/syn, c[0]/spk, c[1]/syn, ... is in
# step s for the channels of cells after j and in step s+1 for those of
# j and before. Reads the spike log (path, time) and the model's output.
function cell(path) { return match(path, /\[[0-9]+\]/) ? substr(path, RSTART + 1, RLENGTH - 2) + 0 : 0 }
FNR == 1 { file++ }
file == 1 {
  j = cell($1); s = int($2 / 1e-4 + 0.5) + 1
  if (!(j in spike) || s < spike[j]) spike[j] = s
  next
}
$1 == "syn" { src[$2] = src[$2] " " cell($3); next }
$1 == "first" {
  k = $2; want = 0
  n = split(src[k], from, " ")
  for (i = 1; i <= n; i++) {
    j = from[i]
    if (!(j in spike)) continue
    at = spike[j] + (j >= k ? 1 : 0)
    if (want == 0 || at < want) want = at
  }
  channels++
  if (want > 0) reached++
  if ($3 != want) wrong++
}
END { printf "channels reached: %d of %d, first conducting step off the rule: %d\n", reached, channels, wrong + 0 }
