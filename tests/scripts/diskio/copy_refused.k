// korvale
// diskio, variable and metadata elements hold records of an open data file,
// which a copy can neither share nor duplicate: each copy is refused with
// the error, nothing of it is left, and the originals keep their values
// (2.5 and 1.5) and their open file through reset, steps and deletion.
create diskio /d -filename copy_refused.nc -fileformat netcdf -accessmode w
create variable /d/v -datatype float64
setfield /d/v value 2.5
create metadata /d/v/m -datatype float32
setfield /d/v/m value 1.5
echo {getfield /d/v value} {getfield /d/v/m value}
copy /d/v /vcopy
copy /d/v/m /mcopy
copy /d /dcopy
echo {exists /vcopy} {exists /mcopy} {exists /dcopy}
echo {getfield /d/v value} {getfield /d/v/m value} {getfield /d is_open}
reset
step 2
delete /d
reclaim
step 1
echo done
