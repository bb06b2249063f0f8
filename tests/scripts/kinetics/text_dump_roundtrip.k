// korvale
// A text object's dump read back into a fresh tree gives its very text: the
// expected result is the original text by construction. Texts short enough
// for getfield (it shows at most 390 characters) are compared with the text
// set (strcmp); every text is written again after it was read back, and the
// two files must be the same byte for byte (the writing is one-to-one, so
// the same file means the same text). The cases: quotes (also after a
// backslash), backslashes inside a line, at line ends and making up whole
// lines, braces, dollars, comment marks, a text that looks like a command
// (it must stay data: nothing is echoed), empty lines, a trailing newline,
// the empty text, a 9000-character line (longer than the reader's longest
// token, so it has to go as several pieces) and a line of 9000 quotes.
// Lengths: 9000 is 900 runs of ten characters; the long text has 6 + 1 +
// 9000 + 1 + 9000 + 1 + 1 + 5 = 18015 characters, so the buffer LOAD gives a
// fresh element holds 18016 bytes (9001 for the quotes).
str nl = {chr 10}
str bs = {chr 92}
str q = {chr 34}
str long = ""
int i
for (i = 0; i < 900; i = i + 1)
  long = {long} @ "abcdefgh" @ {q} @ {chr {48 + i % 10}}
end
str c0 = "he said " @ {q} @ "hi" @ {q} @ " and " @ {bs} @ {q} @ "back" @ {bs} @ {bs} @ "slash"
str c1 = "end" @ {bs} @ {nl} @ "two" @ {bs} @ {bs} @ {nl} @ {bs} @ {nl} @ {bs} @ {bs} @ {bs}
str c2 = {q} @ "; sh echo x; " @ {q} @ {nl} @ "{braces} {echo y} $1 $x ; // not /* a comment */"
str c3 = {nl} @ {nl} @ "between empty lines" @ {nl} @ {nl}
str c4 = ""
str c5 = "before" @ {nl} @ {long} @ {nl} @ {long} @ {bs} @ {nl} @ "after"
str c6 = {q} @ {q} @ {bs} @ {q} @ " " @ {q} @ {bs}
// 9000 quotes, each written as two characters
str q1000 = ""
for (i = 0; i < 1000; i = i + 1)
  q1000 = {q1000} @ {q}
end
str c7 = ""
for (i = 0; i < 9; i = i + 1)
  c7 = {c7} @ {q1000}
end
for (i = 0; i <= 7; i = i + 1)
  create text /c{i}
end
setfield /c0 str {c0}
setfield /c1 str {c1}
setfield /c2 str {c2}
setfield /c3 str {c3}
setfield /c4 str {c4}
setfield /c5 str {c5}
setfield /c6 str {c6}
setfield /c7 str {c7}
echo long {strlen {long}}
function check
  echo c0 {strcmp {getfield /c0 str} {c0}}
  echo c1 {strcmp {getfield /c1 str} {c1}}
  echo c2 {strcmp {getfield /c2 str} {c2}}
  echo c3 {strcmp {getfield /c3 str} {c3}}
  echo c4 {strcmp {getfield /c4 str} {c4}}
  echo c6 {strcmp {getfield /c6 str} {c6}}
  echo len {getfield /c5 len} {getfield /c7 len}
end
function fresh
  int k
  for (k = 0; k <= 7; k = k + 1)
    delete /c{k}
  end
  echo gone {exists /c0} {exists /c7}
end

// The text object's own LOAD calls, as SAVE appends them (the empty text
// writes nothing), read back into new empty elements.
for (i = 0; i <= 7; i = i + 1)
  call /c{i} SAVE saved.k
end
simdump texts.k -path /c0 -path /c1 -path /c2 -path /c3 -path /c4 -path /c5 -path /c6 -path /c7
fresh
for (i = 0; i <= 7; i = i + 1)
  create text /c{i}
end
include saved
check
for (i = 0; i <= 7; i = i + 1)
  call /c{i} SAVE resaved.k
end
sh "cmp saved.k resaved.k && echo same saved"

// A whole dump read back into a fresh tree.
fresh
include texts
check
simdump texts2.k -path /c0 -path /c1 -path /c2 -path /c3 -path /c4 -path /c5 -path /c6 -path /c7
sh "cmp texts.k texts2.k && echo same dump"
