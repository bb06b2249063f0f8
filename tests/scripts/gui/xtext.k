//korvale
// The text editor element, xtextload, and the text object's exchange with
// it. Expected texts: the words given, joined by newlines; the element
// types' own messages; lengths counted by hand (600 characters shown, the
// first 498 kept in initialtext); a dump read back must give the very same
// text (compared with strcmp), also for quotes, backslashes and a text that
// looks like commands; save and restore put back the channels' numbers.
// data files are searched in data/ of the run directory
str path = {getenv TESTDIR} @ "/../../../startup data ."
setenv SIMPATH {path}
create xform /f
create xtext /f/t
create xlabel /f/l
create text /txt
xtextload /f/t one two three
call /txt FROM_XTEXT /f/t
echo [{getfield /txt str}]
// not an editor: refused, the text stays
call /txt FROM_XTEXT /f/l
call /txt TO_XTEXT /f/l
call /txt FROM_XTEXT /nothing
echo [{getfield /txt str}]
xtextload /f/t
xtextload /f/l a
xtextload /nothing a
// the other way round
setfield /txt str "from the text object"
call /txt TO_XTEXT /f/t
create text /back
call /back FROM_XTEXT /f/t
echo [{getfield /back str}]
call /f/t PROCESS
echo [{getfield /f/t initialtext}]

// 600 characters: all shown (the text the editor writes back at save)
str long = ""
int i
for (i = 0; i < 60; i = i + 1)
  long = {long} @ "abcdefghi" @ {chr {48 + i % 10}}
end
sh "touch shown.txt"
setfield /f/t filename shown.txt
setfield /f/t initialtext {long}
save /f/t shown.sav
sh "wc -c < shown.txt"

// a file on the search path, a missing one, and the text saved back to it
sh "mkdir -p data; printf 'first line\nsecond line\n' > data/loadme.txt"
setfield /f/t filename loadme.txt
call /back FROM_XTEXT /f/t
echo [{getfield /back str}]
setfield /f/t filename not_there.txt
echo {getfield /f/t filename}
call /back FROM_XTEXT /f/t
echo [{getfield /back str}]
setfield /f/t filename saved.txt
xtextload /f/t written "back out"
create xtext /f/nofile
// save: the channels on both sides of the editors keep their numbers
create hh_channel /a
create hh_channel /z
setfield /a X 0.25 Y 0.5
setfield /z X 0.125 Y 0.0625
create ximage /f/im
save /a,/f/t,/f/nofile,/f/im,/z model.sav
sh "cat saved.txt; echo"
setfield /a X 9 Y 9
setfield /z X 9 Y 9
restore model.sav
echo {getfield /a X} {getfield /a Y} {getfield /z X} {getfield /z Y}

// dump and read back: quotes, backslashes (also at line ends), braces,
// dollars, a text that looks like commands, an empty line, a long line and
// a trailing newline
str nl = {chr 10}
str bs = {chr 92}
str q = {chr 34}
str tricky = "he said " @ {q} @ "hi" @ {q} @ {nl} @ "back" @ {bs} @ "slash " @ {bs} @ {q} @ " x" @ {nl}
tricky = {tricky} @ "end" @ {bs} @ {nl} @ "two" @ {bs} @ {bs} @ {nl} @ {q} @ "; sh echo x; " @ {q} @ {nl} @ {nl}
tricky = {tricky} @ "{braces} $1 $x ;" @ {nl}
for (i = 0; i < 15; i = i + 1)
  tricky = {tricky} @ {long}
end
tricky = {tricky} @ {nl}
sh "touch before.txt"
setfield /f/t filename before.txt
setfield /txt str {tricky}
call /txt TO_XTEXT /f/t
save /f/t before.sav
sh "wc -c < before.txt"
create xtext /f/untouched
simobjdump xform title
simobjdump xtext editable
simdump edited.k -path /f -path /f/t -path /f/untouched
sh "grep -c '^xtextload' edited.k; grep '^xtextload' edited.k"
delete /f
echo {exists /f/t}
include edited
// a name that is not there yet keeps the text
setfield /f/t filename after.txt
save /f/t after.sav
sh "cmp before.txt after.txt && echo same text"
