// korvale
// The reading side of dumps, case by case, with the messages the commands
// give. Each expected line follows from the command's rules:
// - simdump appends: two dumps in one file hold "//korvale" twice;
// - a simundump line with one value too many is refused and the element
//   keeps its values (Rm stays 2);
// - an existing element of another type is refused;
// - with objsubstitute compartment symcompartment a dumped compartment is
//   made as a symcompartment that takes no values, and since symcompartment
//   is not on the dump list that is reported;
// - msgsubstitute turns a RAXIAL to a symcompartment into an AXIAL from
//   the typed Ra and Vm (".") (a second one for the same pair is refused);
//   showmsg names the type by its number, 2, whose first entry in the
//   symcompartment's list (newest first) is CONNECTHEAD;
// - call is skipped for an element that does not exist while a dump is
//   open; an orphan line is skipped silently with -ignoreorphans 1;
// - swapdump flips between the lists 1 and 0; without a list a simundump
//   is "dump not initialized".
create compartment /c
setfield /c Rm 2
simdump twice.k -path /c
simdump twice.k -path /c
enddump
sh "grep -c '^//korvale' twice.k"

initdump -version 3
simobjdump compartment Rm Cm
simundump compartment /c 0 3 4 5
echo {getfield /c Rm}
create neutral /n
simundump compartment /n 0 3 4
simobjdump nosuchtype a b
enddump

objsubstitute compartment symcompartment
objsubstitute compartment other
msgsubstitute symcompartment RAXIAL AXIAL . .
msgsubstitute symcompartment RAXIAL CHANNEL Gk Ek
substituteinfo
initdump -version 3
simobjdump compartment Rm Cm
simundump compartment /s 0 7 8
echo {isa symcompartment /s} {getfield /s Rm}
simundump compartment /t 0 7 8
addmsg /s /t RAXIAL Ra Vm
setfield /s Vm 0.25
addmsg /s /missing AXIAL Vm
call /missing RESET
enddump
showmsg /t

initdump -version 3 -ignoreorphans 1
simobjdump nosuchtype a
simobjdump compartment Rm Cm
simundump compartment /nowhere/x 0 1 1
echo {exists /nowhere/x}
enddump
initdump -ignoreorphans 0
enddump

echo {swapdump} {swapdump}
simundump compartment /c 0 1 1
