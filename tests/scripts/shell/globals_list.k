// korvale
// listglobals prints one line per global: "int", two tabs, "n = 5"; floats
// by %0.15g, strings in quotes. Patterns select by the whole name: x* every
// name starting with x, a?c matches abc but not ac, [ab]x matches ax and bx;
// the latest global comes first and a name matched by two patterns is listed
// twice. setglobal converts the text to the global's type (7.9 into an int
// is 7). An unknown type prints the usage and the type line.
addglobal int n 5
listglobals n
addglobal float xf 0.5
addglobal str xs hi
addglobal int abc 1
addglobal int ac 2
addglobal int ax 3
addglobal int bx 4
listglobals x*
listglobals a?c
listglobals [ab]x
listglobals n n
listglobals x* -variables
listglobals x* -functions
echo {getglobal xs}
setglobal n 7.9
echo {n}
addglobal bool b
