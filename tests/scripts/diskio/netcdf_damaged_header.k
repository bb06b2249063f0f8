// korvale
// netCDF files whose header claims what the file cannot hold are refused
// before the library reads them, naming the file and the fault, and no
// element is made: a variable name and an attribute name of 300 characters
// (names have room for 256), 536870912 records of 4 bytes in a 120-byte
// file, 2147483647 dimensions. The same file without the fault opens, with
// its global attribute and its variable v as children. (make_netcdf.sh
// writes the files.) Each refusal is reported once, with its reason, also
// when the format is deduced and when an element is given a damaged file.
str k
foreach k (sound varname attname records dims)
    sh "sh $TESTDIR/make_netcdf.sh "{k}".nc "{k}
end
foreach k (varname attname records dims)
    create diskio /{k} -filename {k}.nc -fileformat netcdf
end
create diskio /guessed -filename records.nc
le /
create diskio /sound -filename sound.nc -fileformat netcdf
le /sound
setfield /sound filename dims.nc
echo {getfield /sound filename}
