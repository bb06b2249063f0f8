// korvale
// A session that writes through diskio and ends without quit still leaves
// complete files, whether its batch script ends, its standard input ends, or
// it ran past the error limit first. Each file holds three frames of 1.5:
// the FMT1 file is 96 + 12 + 3 * 4 = 120 bytes with the three float32 values
// after its 108-byte header, and the netCDF file has 3 records of 1.5.
str how
foreach how ("batch" "stdin" "errors")
    echo {how}
    sh "rm -f out.fmt out.nc"
    if ({strcmp {how} "stdin"} == 0)
        sh "$KORVALE -nosimrc -silent 2 < $TESTDIR/session_end_writer.k > log.txt 2>&1"
    elif ({strcmp {how} "errors"} == 0)
        sh "$KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/session_end_writer.k errors > log.txt 2>&1"
    else
        sh "$KORVALE -nosimrc -batch -notty -silent 2 $TESTDIR/session_end_writer.k > log.txt 2>&1"
    end
    sh "stat -c %s out.fmt"
    sh "od -A n -t f4 -j 108 out.fmt"
    sh "ncdump -h out.nc | grep -c 'UNLIMITED ; // (3 currently)'"
    sh "ncdump -v autoSAVE_diskio out.nc | tail -2 | head -1"
    echo
end
