// korvale
// The text simdump writes, checked line by line against the format: the
// header, one simobjdump line per object type in the order they entered the
// dump list (the three object types of the listed elements), a simundump
// line per element with its flags word and values, and an addmsg line per
// message in the order of each element's incoming chain. Field values are
// written as the shortest text that reads back as the same float (Em -0.07,
// inject 1e-10); a number-constant slot as its value (0.1, 1e-09, -0.08);
// a value that is not a plain number in double quotes with \n, \\ and \"
// escapes, so that ";", braces, "$1" and "//" stay data. The default fields
// of a compartment make the simobjdump line reach column 77 before
// "inject": the line is continued there with " \", a newline and two blanks.
// An extended field the element gained on its own comes back through
// addfield and setfield. The hand-written dump at the end checks the
// reader: "\-" and "\e" escapes, and only the clock (5) and blocked (0x20)
// bits of the flags word 293 = 0x125 are taken (0x25 shown).
create neutral /a
create compartment /a/c
setfield /a/c Rm 2.5 Cm 0.5 Em -0.07 initVm 0 inject 1e-10
create compartment /a/d
setfield /a/d initVm -0.065
useclock /a/d 3
addmsg /a/c /a/d AXIAL Vm
addmsg /a/c /a/d INJECT 0.1
addmsg /a/d /a/c CHANNEL 1e-9 -0.08
addfield /a/c note
setfield /a/c note "x; {echo boom} $1 // c"
create neutral /proto/t
addfield /proto/t label
addobject labelled /proto/t
create labelled /a/l
setfield /a/l label "x; {echo boom} $1 // \"q\" a\b
second"
simdump saved.k -path /a -path /a/##
sh cat saved.k

// Read back into an empty model.
deleteall -force
include saved
echo {getfield /a/l label}
echo {getfield /a/c note}
showmsg /a/d

// Hand-written lines for the reader.
initdump -version 3
simobjdump labelled label
simundump labelled /a/m 293 "\-tree and\\\e"
enddump
echo x{getfield /a/m label}
showfield /a/m -basic
