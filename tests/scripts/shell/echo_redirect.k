// korvale
// echo a > out writes "a" and a newline into out; >> appends; > truncates
// again. The redirection words never reach echo. A target that cannot be
// opened prints the system's message prefixed by the path ("No such file or
// directory" for a missing directory) and echo does not run. "|" sends
// echo's output into a system command (tr upper-cases it). A ">" as the last
// word has no target after it and is an ordinary argument.
echo a > out
sh cat out
echo b >> out
sh cat out
echo c > out
sh cat out
echo a > /nonexistent/x
echo hello | tr a-z A-Z
echo x >
