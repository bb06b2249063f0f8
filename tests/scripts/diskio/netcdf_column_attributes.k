// korvale
// Each column of a netCDF file written through diskio says what it holds in
// attributes of its own: "source" (the element), "field" (what its SAVE
// message reads) and "units" where the field's declaration names one: a
// compartment's Vm is declared in volts, an extended field has no unit, and
// a number constant names no field. The names of the columns stay as they
// were. ncdump (the netCDF tools) shows the header.
create compartment /soma
create neutral /n
addfield /n rate
setfield /n rate 2
create diskio /d -filename cols.nc -fileformat netcdf -accessmode w
addmsg /soma /d SAVE Vm
addmsg /n /d SAVE rate
addmsg /n /d SAVE 3.5
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 2
delete /d
sh "ncdump -h cols.nc | grep autoSAVE"
