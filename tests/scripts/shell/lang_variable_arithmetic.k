// Arithmetic, comparisons and assignments on variables (globals and a
// function's locals), where the evaluator reads numbers in place. The
// values follow the language rules by hand: an int beside a float makes the
// operation float; int / int truncates; a string operand of + is read as a
// float and @ joins texts; an int variable takes a float truncated toward
// zero and saturated at the int range; int arithmetic wraps; a float
// variable takes an int as its value; a str variable the text of a number.
// Loop bodies of 3 and of 10 statements (a body longer than a short list)
// count their iterations.
int i = 7
float f = 2.5
str s = "3"
echo a {i + f} {i / 2} {f * i} {i - f} {i < f} {f < i} {i == 7.0} {i != 7} {s + i} {s @ i}
int k = {f}
echo b {k}
k = -2.5
echo c {k}
k = 1e12
echo d {k}
float g = {i}
echo e {g}
g = i / 2
echo f {g}
str t = {i + 1}
echo g {t}
int m = 2147483647
m = m + 1
echo h {m} {m - 1}
function locals
  int j = 4
  float y = 0.5
  echo i {j * y} {j / 3} {y + j} {j > y}
  for (j = 0; j < 3; j = j + 1)
    y = y * 2
  end
  echo j {j} {y}
end
locals
int n = 0
int c = 0
for (i = 0; i < 5; i = i + 1)
  n = n + 1
  c = c + 2
end
echo k {i} {n} {c}
n = 0
for (i = 0; i < 4; i = i + 1)
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
  n = n + 1
end
echo l {n}
float x = 1
while (x < 100)
  x = x * 3
end
echo m {x}
