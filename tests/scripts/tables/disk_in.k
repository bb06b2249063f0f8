// korvale
// disk_in playing files the test writes.
// ASCII, nx 2 ny 3, lines "1 2 3 4 5 6" and "7 8 9 10 11 12": the k-th
// number of a frame goes to val[k mod 2][k div 2], so step 1 gives
// val[0][0..2] = 1 3 5, val[1][0..2] = 2 4 6 and step 2 gives 7 9 11, 8 10 12.
// With loop, a frame of 6 from three lines of 1-3, 4-6, 7-9: step 1 reads
// 1-6, step 2 reads 7 8 9 and then 1 2 3 from the start.
// A line of 20 numbers gives all 20; "5 6 x 7" gives 5 and 6.
// FMT1 (written here byte by byte): N 3, float32 values, dt 0.5; frame k
// holds 10k+1 10k+2 10k+3 for k = 0..3. After RESET nx 1, ny 3 and
// header_size 96 + 12 3 = 132, and variable 1 sits at x = 0.1 3 = 0.3.
// Three steps of 0.4 read at t = 0, 0.4, 0.8, the last frame int(0.8/0.5)
// = 1 (11 12 13); past the last frame (3) the values stay; a header claiming more variables
// than the file holds, or a step of 0, is refused and nothing is read.
// A file holding no numbers with loop set plays nothing and ends the step.
function lines(file)
  int i
  openfile {file} w
  for (i = 2; i <= {argc}; i = i + 1)
    writefile {file} {argv {i}}
  end
  closefile {file}
end
lines a.txt "1 2 3 4 5 6" "7 8 9 10 11 12"
lines loop.txt "1 2 3" "4 5 6" "7 8 9"
lines wide.txt "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20" "5 6 x 7"
lines empty.txt "no numbers here"
str maker = {getenv TESTDIR} @ "/write_fmt1.py"
sh python3 {maker} f.fmt1 3 0.5 4
sh python3 {maker} big.fmt1 1 0.5 0 1000000
sh python3 {maker} zero.fmt1 1 0 1
setclock 0 0.1
addtask Simulate /##[CLASS=segment] -action PROCESS
function show(path)
  echo {getfield {path} val[0][0]} {getfield {path} val[0][1]} {getfield {path} val[0][2]} / {getfield {path} val[1][0]} {getfield {path} val[1][1]} {getfield {path} val[1][2]}
end
create disk_in /a
setfield /a filename a.txt nx 2 ny 3
create disk_in /l
setfield /l filename loop.txt nx 2 ny 3 loop 1
reset
step 1
show /a
show /l
step 1
show /a
show /l
delete /a
delete /l
create disk_in /w
setfield /w filename wide.txt nx 1 ny 20
reset
step 1
echo wide {getfield /w val[0][0]} {getfield /w val[0][15]} {getfield /w val[0][19]}
step 1
echo partial {getfield /w val[0][0]} {getfield /w val[0][1]} {getfield /w val[0][2]}
delete /w
create disk_in /f
setfield /f filename f.fmt1 leave_open 1
setclock 0 0.4
reset
echo fmt1 {getfield /f nx} {getfield /f ny} {getfield /f header_size} {getfield /f xpts->table[1]}
step 3
echo frame {getfield /f val[0][0]} {getfield /f val[0][1]} {getfield /f val[0][2]}
step 10
echo end {getfield /f val[0][0]} {getfield /f val[0][2]}
create disk_in /big
setfield /big filename big.fmt1
create disk_in /zero
setfield /zero filename zero.fmt1
create disk_in /e
setfield /e filename empty.txt nx 1 ny 2 loop 1
reset
step 1
echo refused {getfield /big allocated} {getfield /zero allocated} empty {getfield /e val[0][0]}
setfield /f nx 4
// A copy holding the open file gets its own: deleting it leaves the
// original reading (the reset above restarted time: the read at t = 0.8
// gives frame 1 again).
copy /f /fc
step 1
delete /fc
step 1
echo copy {getfield /f val[0][0]} {exists /fc}
// A step of 2.7e-20 s: at t = 0 frame 0 (1 2 3) is read; at 0.1 and 0.2 s
// the frame would be 3.7e18 and 7.4e18, far past the four the file holds,
// so the values stay those of frame 0 and nothing is sought.
delete /big
delete /zero
sh python3 {maker} tiny.fmt1 3 2.7e-20 4
create disk_in /t
setfield /t filename tiny.fmt1 leave_open 1
setclock 0 0.1
reset
step 3
echo tiny {getfield /t val[0][0]} {getfield /t val[0][1]} {getfield /t val[0][2]}
