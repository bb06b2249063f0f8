// korvale
// Stochastic search: the variance after INITSEARCH is maxvariance 0.5 and
// each UPDATE_PARAMS multiplies it by contract 0.95, so the 44th draws with
// 0.5 * 0.95^44 = 0.05233703 and the 45th finds 0.5 * 0.95^45 = 0.0497 < 0.05,
// counts round_number 1 and draws with 0.5. Draws stay inside min .. max
// (centre 1, additive range 0.5: 0.5 .. 1.5). A parameter of range 0 never
// moves. ACCEPT copies current into best. A state file restored into a new
// table continues identically (the same seed gives the same next draws).
randseed 99
create paramtableSS /ss
call /ss TABCREATE 2
initparamSS /ss 0 0 0.5 1 x
initparamSS /ss 1 0 0 7 fixed
call /ss INITSEARCH
int i
int inside = 1
for (i = 1; i <= 44; i = i + 1)
  call /ss UPDATE_PARAMS
  if ({getfield /ss current[0]} < 0.5 || {getfield /ss current[0]} > 1.5)
    inside = 0
  end
end
echo {getfield /ss variance} round {getfield /ss round_number} inside {inside} fixed {getfield /ss current[1]}
call /ss UPDATE_PARAMS
echo {getfield /ss variance} round {getfield /ss round_number} iteration {getfield /ss iteration_number}
call /ss ACCEPT 0.25
echo accepted {{getfield /ss best[0]} == {getfield /ss current[0]}} {getfield /ss best_match}
call /ss SAVE ss.state
create paramtableSS /copy
call /copy RESTORE ss.state
randseed 5
call /ss UPDATE_PARAMS
float a = {getfield /ss current[0]}
randseed 5
call /copy UPDATE_PARAMS
echo same {{getfield /copy current[0]} == a} {getfield /copy variance} {getfield /copy round_number}
