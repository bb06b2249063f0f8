// korvale
// CHECK reports of the chemistry objects, and the pools' zero-volume rules:
// a pool of volume 0 sits at 0 without input and reports every step it gets
// one; a CURRENT of charge 0 is reported by CHECK and carries nothing.
maxerrors 100
create rxnpool /bad
setfield /bad vol 0 len 0 radius 1 Cmin -1
create diffusion /d
create cicrflux /f
create ncx /x
create rhodopsin /r
create enzyme /z
check
create rxnpool /empty
setfield /empty type 0 vol 0 Dunits 1 units 1 len 1 radius 1 Cinit 1
create rxnpool /fed
setfield /fed type 0 vol 0 Dunits 1 units 1 len 1 radius 1
addmsg /empty /fed RXN0 Cinit
create rxnpool /charge0
setfield /charge0 type 0 vol 1 Dunits 1 units 1 Iunits 1 len 1 radius 1 Cinit 0.5
addmsg /empty /charge0 CURRENT 0 Cinit
addtask Simulate /##[CLASS=concentration] -action PROCESS
reset
step 2
echo {getfield /empty Conc} {getfield /charge0 Conc}
deleteall -force
create rxnpool /p
setfield /p type 0 vol 1 len 1 radius 1
addmsg /p /p CURRENT 0 Conc
check
