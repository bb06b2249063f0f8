// korvale
// Encodings worked by hand and the text report's round trip.
// 8 bits, centre 10: the centre encodes to trunc(0.5 * 255) = 127, which
// decodes additively (range 5) to 5 + 10 * 127/255 = 9.980392157 and
// multiplicatively (range 4) to 10 * 4^(-1/255) = 9.945783023. Range 0
// (additive) and range 1 (multiplicative) read back exactly as the centre.
// Gray coding does not change decoded values. setparamGA of 12.5 at 8 bits,
// centre 10, range 5: trunc(0.75 * 255) = 191 -> 5 + 10 * 191/255 = 12.49019608.
create paramtableGA /ga
call /ga TABCREATE 3 4 1
initparamGA /ga 0 0 5 10 "additive one"
initparamGA /ga 1 1 4 10 "multiplicative two"
initparamGA /ga 2 0 0 10 fixed
initparamGA /ga 3 1 1 10 unit
call /ga INITSEARCH
echo {getparamGA /ga 0 0} {getparamGA /ga 0 1} {getparamGA /ga 0 2} {getparamGA /ga 0 3}
setfield /ga use_gray_code 0
call /ga INITSEARCH
echo {getparamGA /ga 0 0} {getparamGA /ga 0 1}
setparamGA /ga 1 0 12.5
echo {getparamGA /ga 1 0}
echo {getparamGA /ga 3 0}
// The report: 16-bit table of three, parameter 2 fixed at its centre 7.
// Table 1 gets 12.5 -> k = trunc(0.75 * 65535) = 49151 -> 12.49996185 and
// 20 -> the same k -> 10 * 4^(2 * 49151/65535 - 1) = 19.99978847; the report
// prints them as 12.5 and 19.9998, which encode back to the same words.
create paramtableGA /gc
call /gc TABCREATE 3 3 2
initparamGA /gc 0 0 5 10 "additive one"
initparamGA /gc 1 1 4 10 "multiplicative two"
initparamGA /gc 2 0 2 7 fixed
setsearch /gc 0 1
call /gc INITSEARCH
setparamGA /gc 1 0 12.5
setparamGA /gc 1 1 20
setfield /gc fitness[0] 1 fitness[1] 5 fitness[2] 2
call /gc SAVEBEST best.txt
echo best {getfield /gc best_match} {getfield /gc max_fitness_index}
create paramtableGA /gd
call /gd TABCREATE 3 3 2
initparamGA /gd 0 0 5 10 x
initparamGA /gd 1 1 4 10 y
initparamGA /gd 2 0 2 7 z
call /gd RESTOREBEST best.txt
echo {getparamGA /gd 0 0} {getparamGA /gd 0 1} {getparamGA /gd 0 2}
echo [{getfield /gd label[0]}] [{getfield /gd label[1]}] {getfield /gd search[1]} {getfield /gd search[2]}
// A fixed parameter whose centre differs from the report is refused.
setfield /gd center[2] 7.5
call /gd RESTOREBEST best.txt
// A write error is reported, not taken for success.
call /gc SAVE /dev/full
