//korvale
// Classes, isa, enable/disable and call. Expected: the built-in classes and the
// libraries' (output, channel, membrane, gate, device, widget, gadget, concentration, synchannel, spiking,
// param, hsolver) in registry-slot order (home slot = sum of next*256+byte over the name, modulo 100, probing
// forward); a new class is listed at its slot; isa is 1 for the element's own
// type and 0 otherwise; call of an action the neutral type lacks reports it.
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
