// korvale
// Field access on a neutral element, whose x, y and z are floats: 0.1 is held
// as 0.100000001490116..., which "%0.10g" shows as 0.1000000015; -2.5 and 3
// are exact. name and index are read-only, so setfield refuses each with its
// uncounted message and goes on. showfield prints an empty line, "[ path ]",
// then per field its name padded to 20 characters, " = " and the value.
create neutral /a
setfield /a x 0.1 y -2.5 z 3
echo {getfield /a x} {getfield /a y} {getfield /a z}
setfield /a name b index 4
echo {getfield /a name} {getfield /a index}
showfield /a x name
