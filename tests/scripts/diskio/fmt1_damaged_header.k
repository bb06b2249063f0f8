// korvale
// FMT1 files whose header claims what the file cannot hold are refused when
// opened for reading, naming the file, and no element is made; a sound
// header opens. The files (made by make_fmt1.sh): 2^31-1 variables in a
// 96-byte file; -1 variables; 2 variables whose positions (24 bytes) are cut
// to 12; value type 9, which no FMT1 file has. The sound one holds one
// variable at (1,2,3) and two frames, 4 and 5: 96 + 12 + 8 = 116 bytes.
// Each refusal is reported once, with its reason: also when the format is
// deduced (no other format is tried on a damaged FMT1 file) and when an
// element is given a damaged file by name (it keeps its own).
setclock 0 0.5
str f
sh "sh $TESTDIR/make_fmt1.sh huge.fmt 2147483647 4 0"
sh "sh $TESTDIR/make_fmt1.sh negative.fmt -1 4 0"
sh "sh $TESTDIR/make_fmt1.sh short.fmt 2 4 3"
sh "sh $TESTDIR/make_fmt1.sh type.fmt 1 9 5"
sh "sh $TESTDIR/make_fmt1.sh good.fmt 1 4 5"
foreach f (huge negative short type)
    create diskio /{f} -filename {f}.fmt -fileformat FMT1
end
create diskio /guessed -filename huge.fmt
le /
create diskio /good -filename good.fmt -fileformat FMT1
create table /tb
call /tb TABCREATE 10 0 10
addtask Simulate /good -action PROCESS
addtask Simulate /tb -action PROCESS
reset
addmsg /good /tb INPUT val[0][0]
echo {getfield /good ny} {getfield /good dt}
step 1
echo {getfield /tb input}
step 1
echo {getfield /tb input}
setfield /good filename type.fmt
echo {getfield /good filename}
