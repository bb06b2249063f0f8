// korvale
// Script text files. Expected lines follow the rules of each command:
// writefile joins its words with single blanks and ends the line; with
// -format "%s," each word is written through the format and nothing joins
// them; -nonewline leaves the line open, so the next words continue it; an
// empty word writes nothing. A format asking for anything but one string
// is refused. readfile gives the words of a line, -linemode the whole line,
// and past the last line one empty string, after which eof is 1. 20 files
// may be open: a 21st is refused without being created, and opens once a
// slot is free. Opening an open name again with "w" empties the file.
echo {openfile f w}
echo {writefile f a b c}
echo {writefile f a b c -format "%s,"}
echo {writefile f x -nonewline}
echo {writefile f "" y}
echo {writefile f 5 -format "%d"}
echo {writefile f ab -format "[%-4s]%%"}
echo {writefile nofile a}
echo {closefile f}
sh "cat f"
echo {openfile f r}
echo {readfile f}
echo {readfile f -linemode}
echo {eof f}
echo {readfile f}
echo {readfile f -linemode}
echo {strcmp {readfile f} ""} {eof f}
listfiles
echo {closefile f}
echo {closefile f}
echo {eof f}
echo {readfile f}

int i
for (i = 1; i < 20; i = i + 1)
  openfile many{i} w
end
echo {openfile f a}
echo {openfile extra w}
sh "test -e extra || echo extra not created"
echo {closefile many7}
echo {openfile extra w}
echo {writefile extra kept}
echo {openfile extra w}
echo {closefile extra}
sh "wc -c < extra"
deleteall -force
echo {openfile f r}
echo {readfile f -linemode}
