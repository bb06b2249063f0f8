// Error reports and recovery: after a fatal error the statement (and any
// included script) is abandoned and reading goes on with the next line of
// this script. Messages are the interpreter's fixed texts; an error is located
// by its script's name and line (this script's frame, hidden at the top, is back after the first abort).
// Nesting: each brace of an expression saves a lexer state and an argument brace one more: 60 nested
// braces pass the 100 saved states, 101 nested braces of an expression do not. `false` exits with 1, a wait status of 256.
if (1)
*ENDSCRIPT*
end
// quietly: setenv prints the machine-specific value
silent 1
setenv SIMPATH {getenv TESTDIR}/lang_helpers .
silent 0
// undeclared variable on the right of an assignment
int k
k = nosuch
echo next statement runs
// a failed cast is counted and uses 0
k = "abc"
echo k {k}
float g = "1.5x"
echo g {g}
g = "q"
echo g {g}
clearerrors
// statement words that name no command reach the system shell; inside
// argument braces they do not
false
echo {false}
echo {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{1}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}
k = {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{1}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}
echo deep expression {k}
k = {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{2}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}
echo 99 braces {k}
clearerrors
broken_brace
echo after brace
broken_end
echo after end
broken_nest
echo after nested function
include nosuch_script
break
deep_if
clearerrors
echo a } b
echo after stray brace
end
// a token longer than the scanner takes
str t = "x"
int i
for (i = 0; i < 13; i = i + 1)
  t = t @ t
end
echo {strlen {t}}
echo {t} > long.k
long
echo after long token
echo "never closed
