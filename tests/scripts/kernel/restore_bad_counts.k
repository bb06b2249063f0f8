// korvale
// A save file whose first record's count is damaged: the element keeps its
// values, a negative count stops the reading (what follows it is no
// record), a count past the file's end skips to the end; the program goes
// on, and the intact file restores both elements. The file is "TYPE2\n",
// "/x\n", then the 32-bit count at byte 9.
create compartment /x
create compartment /y
setfield /x Vm 0.1
setfield /y Vm 0.2
save /x f.sav
save /y f.sav -append
str bytes
foreach bytes ("\377\377\377\377" "\000\000\000\200" "\377\377\377\177")
  setfield /x Vm 0
  setfield /y Vm 0
  sh "cp f.sav m.sav; printf '"{bytes}"' | dd of=m.sav bs=1 seek=9 conv=notrunc 2>/dev/null"
  restore m.sav
  echo damaged {getfield /x Vm} {getfield /y Vm}
end
restore f.sav
echo intact {getfield /x Vm} {getfield /y Vm}
