//korvale
// Classes, isa, enable/disable and call. Expected: the five built-in classes
// in registry-slot order (home slot = sum of next*256+byte over the name,
// modulo 100, probing forward); a new class gets id 6 and is listed; isa is 1
// for the element's own type and 0 otherwise; call of an action the neutral
// type lacks reports the element and the action.
listclasses
echo {addclass tagged}
echo {addclass tagged}
create neutral /a
create neutral /b
echo {addclass /a tagged}
echo {deleteclass /b tagged}
echo {deleteclass /a element}
echo {deleteclass /a tagged}
echo {deleteclass /a nosuchclass}
echo {isa neutral /a}
echo {isa compartment /a}
echo {isa neutral /nosuch}
disable /a
le /
enable /a
disable /nosuch
call /a RESET
call /a NOSUCHACTION
call /nosuch RESET
showobject nosuchobject
listclasses
