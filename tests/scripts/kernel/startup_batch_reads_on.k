//korvale
// In batch mode a return to the top level drops only what the statement was
// doing: the script reads on with its arguments and its location lines.
// Expected: the error at line 6 located, the abort's newline, then $1 still
// "xyz", the error at line 9 located again; status 1 because of the abort.
error
abort
echo arg $1
error
