// korvale
// A session typed on standard input that is a file (see
// input_eof_long_lines.stdin; standard output goes to out.txt): 800 lines,
// well over the 5000 characters the editor's buffer holds, one of them
// 6000 characters long. Every ordinary line runs: 797 of them add 1 to n,
// so n ends at 797. The long line, which would add 1000, is refused whole
// with one error, and the lines after it still run. The last line has no
// line end; it still runs, and the end of the file then ends the session as
// quit does (status 0) instead of waiting for more input.
int n = 0
