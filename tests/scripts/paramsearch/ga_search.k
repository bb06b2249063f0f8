// korvale
// A seeded genetic search of 50 tables on the fitness
// 1/(1 + (x-3)^2 + (y+1)^2), whose only maximum (fitness 1) is at (3, -1),
// with x and y searched over -10 .. 10. FITSTATS runs before each
// UPDATE_PARAMS so the restart test sees the current generation. After 100
// generations the best table lies within 0.05 of (3, -1). The fitness never
// exceeds old_fitness 0 by more than restart_thresh 1, so the stagnation
// count rises every generation: the 26th, 52nd and 78th UPDATE_PARAMS
// reseed (restart_after 25), three reseeding lines in all.
randseed 12345
create paramtableGA /ga
call /ga TABCREATE 50 2
initparamGA /ga 0 0 10 0 x
initparamGA /ga 1 0 10 0 y
call /ga INITSEARCH random
function score
  int t
  float x, y
  for (t = 0; t < 50; t = t + 1)
    x = {getparamGA /ga {t} 0}
    y = {getparamGA /ga {t} 1}
    setfield /ga fitness[{t}] {1.0 / (1.0 + (x - 3)*(x - 3) + (y + 1)*(y + 1))}
  end
  call /ga FITSTATS
end
int g
for (g = 0; g < 100; g = g + 1)
  score
  call /ga UPDATE_PARAMS
end
score
int b = {getfield /ga max_fitness_index}
float bx = {getparamGA /ga {b} 0}
float by = {getparamGA /ga {b} 1}
float dx = {abs {bx - 3}}
float dy = {abs {by + 1}}
echo near {dx < 0.05} {dy < 0.05} generation {getfield /ga generation}
