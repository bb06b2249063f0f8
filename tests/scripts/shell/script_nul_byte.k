// korvale
// A NUL byte in a script line: the line is reported with its number and
// ignored, and the next line is read as a command of its own (before, the
// NUL hid the rest of the line and its line end, so the next line became
// more words of the same command). The generated script nul.k has NULs on
// its lines 2 (a command), 5 (inside a function body) and 9 (the last line,
// without a line end).
sh "printf 'echo one\necho t\000wo\necho three\nfunction f\n  echo in f\000 x\n  echo f body\nend\nf\necho last\000' > nul.k"
include nul
echo after
