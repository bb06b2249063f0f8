// korvale
// Extended and indirect fields. An added field holds text; an indirect field
// reads and writes the field of another element (../b from /a is /b) and
// takes that field's protection: b's name is read-only, so w is too. Raising
// name above its default read-only protection is refused on standard error.
create neutral /a
create neutral /b
addfield /a note
setfield /a note hello
echo {getfield /a note}
showfield /a note
setfield /b x 0.5
addfield /a v -indirect ../b x
echo {getfield /a v}
setfield /a v 0.25
echo {getfield /b x}
addfield /a w -indirect ../b name
setfield /a w c
echo {getfield /a w}
setfieldprot /a -readwrite name
deletefield /a note
addfield /a note2
echo {getfield /a note2}.
