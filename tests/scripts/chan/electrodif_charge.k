// korvale
// electrodif's chi = z F Vunits / (R T) for charges whose product with the
// Faraday constant does not fit an int (F 96485, R 8.31, T 300, Vunits
// 0.001; values by python from the formula): z -2147483648 gives
// -83112699.47, z 2147483647 gives 83112699.43, z 30000 gives 1161.071.
create electrodif /g
setfield /g T 300 Vunits 0.001
str z
foreach z (-2147483648 2147483647 30000)
  setfield /g charge {z}
  reset
  echo charge {getfield /g charge} chi {getfield /g chi}
end
