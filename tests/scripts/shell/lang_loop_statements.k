// Statements of loop bodies and loop tests, where the evaluator computes
// number expressions in one pass of its own, against the language rules
// worked by hand: an int variable takes a float result truncated (7 / 2.0
// is 3.5, stored 3); int / int truncates (7 / 2 is 3, stored in a float as
// 3); int % keeps the dividend's sign (-7 % 3 is -1); a text operand is read
// as a number and a number stored in a str variable becomes its text; a
// float test is truncated (0.5 is false); a loop whose test mixes float and
// int runs 2.75 -> 1.75 -> 0.75 -> -0.25, three passes; an int division by
// zero in a body is reported with the line of its statement (not of the
// assignment before it) and abandons the script's run of that loop, leaving
// k as it was and m set to 0 by the statement before.
int i
int k = 0
int d = 0
float y = 0
str s = "2.5"
for (i = 0; i < 3; i = i + 1)
  k = 7 / 2.0
  y = 7 / 2
end
echo a {k} {y}
for (i = 0; i < 2; i = i + 1)
  k = -7 % 3
  y = s + i
  s = i * 2
end
echo b {k} {y} {s}
float x = 0.5
k = 0
while (x)
  k = 1
  break
end
echo c {k}
x = 2.75
k = 0
while (x - 0.5 > 0)
  x = x - 1
  k = k + 1
end
echo d {k} {x}
// a conditional's float test is truncated as well: 0.75 - 0.5 is 0.25, false
x = 0.75
for (i = 0; i < 1; i = i + 1)
  if (x - 0.5)
    echo wrong
  elif (x + 0.5)
    echo g {x - 0.5} true
  end
end
int m = 2147483646
for (i = 0; i < 2; i = i + 1)
  m = m + 1
end
echo f {m}
for (i = 0; i < 2; i = i + 1)
  m = 0
  k = 5 / d
  echo never
end
echo e {k} {m}
