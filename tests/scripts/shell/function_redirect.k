// korvale
// Redirection belongs to compiled commands: a script function called with
// ">" and a file name gets them as $1 and $2, and no file is made; so does
// a command given ">" by a substitution. A typed ">" still redirects.
function f
  echo args $1 $2
end
f > out.txt
sh "test -e out.txt && echo made || echo no file"
str w = ">"
echo b {w} out2.txt
sh "test -e out2.txt && echo made || echo no file"
echo a > out3.txt
sh "cat out3.txt"
