// korvale
// The population's encoded words are read and set as fields. 8 bits,
// centre 10, additive range 5, no Gray code: 12.5 encodes to
// trunc(0.75 * 255) = 191; the word 51 decodes to 5 + 10 * 51/255 = 7.
// Indices past the 3 tables or the 2 parameters are refused.
create paramtableGA /ga
call /ga TABCREATE 3 2 1
setfield /ga use_gray_code 0
initparamGA /ga 0 0 5 10 "additive one"
setparamGA /ga 1 0 12.5
echo word {getfield /ga param[1][0]}
setfield /ga param[2][0] 51
echo value {getparamGA /ga 2 0} word {getfield /ga param[2][0]}
setfield /ga param[3][0] 5
setfield /ga param[0][2] 5
