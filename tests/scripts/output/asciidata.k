// korvale
// asciidata on a disk_out file of 3 variables and 10 frames (start 0,
// dt 0.01): variable 0 holds 0.1, variable 1 the frame number plus 1 (a
// script_out created before the disk_out raises it before each frame),
// variable 2 holds -2.5. Expected by hand: -cell 1 prints 1 .. 10, -xy adds
// the frame times k*0.01; -skip 3 keeps frames 0, 3, 6, 9; -time 0.05 and
// 0.055 both give frame 5 (index truncated); -time 0.2 is past the end (read
// 0 of 3); -xy with -time puts the index first. The checks on the file: a
// cell outside 0..2, and an xview file read without -old, whose word at
// byte 88 (a frame value 1.0, bits 0x3f800000 = 1065353216) is taken as the
// variable count and does not fit in the file's 376 bytes.
setclock 0 0.01
create neutral /a
create neutral /b
setfield /b y 0
create neutral /c
setfield /a y 0.1
setfield /c y -2.5
function bump
  setfield /b y {{getfield /b y} + 1}
end
create script_out /bumper
setfield /bumper command bump
create disk_out /d
setfield /d filename data.fmt1
addmsg /a /d SAVE y
addmsg /b /d SAVE y
addmsg /c /d SAVE y
create disk_out /none
setfield /none filename empty.fmt1
addtask Simulate /##[CLASS=output] -action PROCESS
reset
step 10
echo header
asciidata data.fmt1 -header
echo cell 1
asciidata data.fmt1 -cell 1
echo cell 1 xy
asciidata data.fmt1 -cell 1 -xy
echo cell 1 skip 3
asciidata data.fmt1 -cell 1 -skip 3
echo time 0.05
asciidata data.fmt1 -time 0.05
echo time 0.055 xy
asciidata data.fmt1 -time 0.055 -xy
echo time 0.2
asciidata data.fmt1 -time 0.2
echo no mode
asciidata data.fmt1
echo missing file
asciidata nothere.fmt1 -cell 0
echo empty
asciidata empty.fmt1 -header
asciidata empty.fmt1 -cell 0
asciidata empty.fmt1 -time 0
echo cell out of range
asciidata data.fmt1 -cell 3
asciidata data.fmt1 -cell -1

// xviewdata: nine sources on a 3 x 3 grid of spacing 10, values 1 .. 9.
create xviewdata /xv
setfield /xv filename grid.xv
int i
int j
for (j = 0; j < 3; j = j + 1)
  for (i = 0; i < 3; i = i + 1)
    create neutral /g[{j*3+i}]
    setfield /g[{j*3+i}] x {i*10} y {j*10} z {j*3+i+1}
    addmsg /g[{j*3+i}] /xv SAVE z
  end
end
delete /d
delete /bumper
reset
step 10
echo xview header
asciidata grid.xv -old -header
echo xview frame at 0.03
asciidata grid.xv -old -time 0.03
echo xview read as FMT1
asciidata grid.xv -cell 0
