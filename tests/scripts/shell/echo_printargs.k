// korvale
// echo joins its words with one blank and ends the line; -format prints each
// word through the format with nothing between them ([%s] brackets, %-8s pads
// to 8 columns); -nonewline leaves the line open for the next output; a
// format other than one %s directive counts an error and echoes nothing.
// Options come after the words. printargs numbers its words from 1.
echo a b c
echo a b c -format [%s]
echo a b -format %-8s -nonewline
echo |
echo x -nonewline
echo y
echo
echo x -format %d
echo x -format %s%s
echo -help
printargs x y
printargs
echo {chr 65} {chr 0}.
