// Declarations, scope, control flow and script functions. Every expected
// line follows from the language rules: declarations act when parsed, a
// variable keeps its declared type on assignment (2.7 into an int is 2, 5
// into a str is the text 5), locals shadow globals, str locals start as the
// text 0 and globals as the empty text, int / int truncates (7/2 is 3),
// a missing $n and {argv n} are empty words, break leaves only the innermost loop,
// a float condition is cast to int (0.5 is false), parameters are str locals
// taken from $1, $2 ... (missing ones empty), $0 is the function's name.
int x = 1, y, z = x
echo decl {x} {y} {z}
x = 2.7
str s
echo empty "[" {s} "]"
s = 5
float f = 1
f = 7 / 2
echo conv {x} {s} {f}
function scope(a, b)
  int x = 10
  str l
  echo in {x} {l} {a} "[" {b} "]" $0 $1 $2 $3 {argc} {argv 2}
  return {a} @ "!"
end
echo out {scope p} {x}
echo out2 {scope p q r}
// if / elif / else
int n
for (n = 0; n < 4; n = n + 1)
  if (n == 0)
    echo zero
  elif (n == 1)
    echo one
  elif (n == 2)
    echo two
  else
    echo many
  end
end
if (0.5)
  echo wrong
else
  echo half is false
end
if (x) end
// break leaves only the innermost loop; foreach over words and over a
// command's word list
str w
int i = 0
while (i < 2)
  foreach w (a b c)
    if ({strcmp {w} b} == 0)
      break
    end
    echo loop {i} {w}
  end
  i = i + 1
end
foreach w ({arglist "p q"} r{i}s)
  echo word {w}
end
// return from inside a loop, recursion
function firstover(limit)
  int k = 0
  while (1)
    k = k + 1
    if (k * k > limit)
      return {k}
    end
  end
end
echo firstover {firstover 50}
function fact(k)
  if (k <= 1)
    return 1
  end
  return {k} * {fact {k - 1}}
end
echo fact {fact 10}
// extern: a call before the body exists yields 0 and prints nothing
extern later
echo extern {later}
function later
  echo later runs $1
end
later 3
// functions called as commands, with the trace on
gftrace 1
scope u v
gftrace 0
// commands as statements and in braces; glued words; quoting; comments
echo a{1}b "x y" "$1 {x}" "q\"q" "b\nb"   // trailing comment
echo {strlen "abc"} /* inline */ done
echo a//b //gone
echo con \
  tinued
x = 1 + \
  2
echo {x}; echo semi
// a variable's name glued to a part names a command: xs, x1
x"s" a
x{1}
