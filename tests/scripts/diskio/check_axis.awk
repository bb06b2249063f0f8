# Reads the SimulationTime values that ncdump prints and checks them against
# t_i = i * dt: count, strictly increasing, largest deviation.
/^ SimulationTime =/ { on = 1; sub(/^ SimulationTime =/, "") }
on {
  gsub(/[;}]/, "")
  n = split($0, parts, ",")
  for (k = 1; k <= n; k++) {
    v = parts[k]; gsub(/ /, "", v)
    if (v == "") continue
    if (count > 0 && v + 0 <= last) bad++
    d = v - count * dt; if (d < 0) d = -d; if (d > worst) worst = d
    last = v + 0; count++
  }
}
END { printf "times %d, not increasing %d, within 1e-9 of i*dt: %s\n", count, bad + 0, (worst <= 1e-9 ? "yes" : "no") }
