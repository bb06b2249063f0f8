// Interpreter speed: a million iterations of a float accumulation.
// x = sum over i of 2 i = 2 * (10^6 - 1) * 10^6 / 2 = 999999000000.
float x = 0
int i
for (i = 0; i < 1000000; i = i + 1)
  x = x + i * 2
end
echo {x}
