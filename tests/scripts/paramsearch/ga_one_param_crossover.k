// One parameter, cuts only between parameters: there is no cut position,
// so the only crossover number that can be met is 0. CHECK says so once,
// before the search; a search left at the default number 1 breeds its one
// pair (5 tables, preserve 1, probability 0.5: trunc(4 x 0.25) = 1) without
// a cut and names the number once per generation; with number 0 it is quiet.
create paramtableGA /ga
call /ga TABCREATE 5 1 1
initparamGA /ga 0 0 1 5 x
call /ga CHECK
call /ga INITSEARCH
int t
for (t = 0; t < 5; t = t + 1)
  setfield /ga fitness[{t}] {t + 1}
end
call /ga FITSTATS
call /ga UPDATE_PARAMS
echo generation {getfield /ga generation}
setfield /ga crossover_number 0
call /ga CHECK
call /ga UPDATE_PARAMS
echo generation {getfield /ga generation}
