// korvale
// Helper of session_end_flush.k (no .expected of its own): three steps of
// x = 1.5 through an FMT1 and a netCDF diskio, then, with the argument
// "errors", more errors than the error limit allows; the session then ends
// without quit.
setclock 0 0.5
create neutral /a
setfield /a x 1.5
create diskio /d -filename out.fmt -accessmode w -fileformat FMT1
addmsg /a /d SAVE x
create diskio /n -filename out.nc -accessmode w -fileformat netcdf
addmsg /a /n SAVE x
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 3
if ({argc} > 0)
    maxerrors 2
    int i
    for (i = 0; i < 4; i = i + 1)
        getfield /nothere x
    end
end
