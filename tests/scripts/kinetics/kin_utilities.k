// korvale
// The kinetics library's utility commands and the text object.
// - randseed2 returns its seed; with two words it says there are too many,
//   prints its usage and gives 0.
// - dirlist of an empty directory gives "." and ".."; maxfileversion over
//   run1.dat, run12.dat, run3.dat and other.dat gives 12; fileexists of a
//   missing file gives 0.
// - A text loaded with the words a and b is "a", newline, "b" in a buffer of
//   1000 bytes; a dump of a text holding quotes, a backslash and an attempt
//   to run a command reads back as the same text and runs nothing.
// - clonemsgs of lists of different lengths clones nothing.
echo {randseed2 1234}
echo {randseed2 1 2}
mkdir empty
echo {dirlist empty}
mkdir d
sh touch d/run1.dat d/run12.dat d/run3.dat d/other.dat
echo {maxfileversion d run} {fileexists d/run3.dat} {fileexists nosuch}
create text /t
call /t LOAD a b
echo {getfield /t str}
echo len {getfield /t len}
create text /h
call /h LOAD "say \"hi\" \\ back" "\"; sh echo ran > ran.txt; \"" ""
str before = {getfield /h str}
simdump text_dump.k -path /h
delete /h
delete /t
include text_dump
echo same {{getfield /h str} == {before}} ran {fileexists ran.txt}
echo {getfield /h str}
create neutral /a
create neutral /b
clonemsgs /a "/a,/b" /##
// clonemsgs: /x/c sends AXIAL to /d and gets RAXIAL from it; its copy
// /y/c gets both messages, the outgoing one reading the copy's own Vm.
create neutral /x
create compartment /x/c
create compartment /d
addmsg /x/c /d AXIAL Vm
addmsg /d /x/c RAXIAL Ra Vm
create neutral /y
create compartment /y/c
setfield /y/c Vm 0.25
clonemsgs /x/c /y/c /##
showmsg /d
// A text copies with its own buffer, and saves by appending its LOAD call.
copy /h /hc
call /h LOAD changed
echo copy {{getfield /hc str} == {before}} {getfield /h str}
call /h SAVE saved.k
delete /h
create text /h
include saved
echo saved {getfield /h str}
