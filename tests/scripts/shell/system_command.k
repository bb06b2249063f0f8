// sh joins its words with blanks and runs them through /bin/sh, waiting for
// the command. Words that look like options are refused by the option parser
// ("sh: Unknown command option '-x'" and the usage line) and nothing runs;
// the same command given as one quoted word runs. A failing command is not
// reported. sh without words does nothing.
sh echo one two
sh echo -x
sh "echo -x quoted"
sh "exit 3"
sh
echo done
