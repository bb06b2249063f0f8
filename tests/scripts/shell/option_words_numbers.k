// korvale
// A word that reads whole as a number is an ordinary word, not an option, even
// when a letter follows its dash: a computed minus infinity (-1e308 times 10
// overflows to -inf) and the texts -inf, -nan and -infinity print as they are,
// as -1e5 does. A dash and letters that are no number stay an option word
// (-e is no option of echo: its message and usage line), and so does a word
// that merely begins like a number (-info).
float big = 1e308
float x = -big * 10
echo {x}
str w = "-nan"
echo {w} -inf -infinity -1e5
printargs -inf {w}
echo -e
echo -info
