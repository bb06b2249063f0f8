// korvale
// readcell -rand SDlen SDdia (um) and -prand SDlen SDdia (a fraction of
// each value) draw every compartment's length and diameter, spines' too,
// about the sizes the file or the spine prototype gives; a sphere's length
// of 0 stays 0. With standard deviations of 0.05 um and of 1% (a spine is
// drawn twice, as spine and as compartment: sqrt(2) times that), a size
// further than 8 of them from its value has odds below 1e-14: each size
// lies within 8 standard deviations of its value, and none keeps it
// exactly. Sizes: soma a sphere of 20 um, dend 100 um of 2 um, the spine
// prototype 1 um of 0.5 um; the spine count runs on over readcells, so the
// second cell's spine is spine[1].
float RM = 1
float RA = 1
float CM = 0.01
float EREST_ACT = -0.065
create neutral /library
create compartment /library/compartment
create compartment /library/spine
setfield /library/spine dia 0.5e-6 len 1e-6 x 1e-6
function near(value, nominal, sd)
  float value, nominal, sd
  return {{{abs {value - nominal}} < 8 * sd} && value != nominal}
end
randseed 7
readcell {getenv TESTDIR}/cell_sizes.p /a -rand 0.05 0.05
echo rand soma {getfield /a/soma len} {near {getfield /a/soma dia} 20e-6 0.05e-6}
echo rand dend {near {getfield /a/dend len} 100e-6 0.05e-6} {near {getfield /a/dend dia} 2e-6 0.05e-6}
echo rand spine {near {getfield /a/spine len} 1e-6 0.0707e-6} {near {getfield /a/spine dia} 0.5e-6 0.0707e-6}
readcell {getenv TESTDIR}/cell_sizes.p /p -prand 0.01 0.01
echo prand soma {getfield /p/soma len} {near {getfield /p/soma dia} 20e-6 0.2e-6}
echo prand dend {near {getfield /p/dend len} 100e-6 1e-6} {near {getfield /p/dend dia} 2e-6 0.02e-6}
echo prand spine {near {getfield /p/spine[1] len} 1e-6 0.0142e-6} {near {getfield /p/spine[1] dia} 0.5e-6 0.00708e-6}
