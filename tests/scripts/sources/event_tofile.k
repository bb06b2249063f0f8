// korvale
// event_tofile writes "%f" of the step's time for each INPUT at or above
// threshold. By hand: clock 0 period 0.1234567, so the second step's time
// is written 0.123457 and the third's (0.2469134) 0.246913, twice when two
// inputs pass; a reset truncates the file. A free-running pulse of width
// 0.25 at delay 1 (cycle 1.25, clock 0.25) is on at 1, 2.25, 3.5 and 4.75;
// those times, recorded and read back by a timetable (method 4), are the
// table's entries.
function cat(file)
  openfile {file} r
  str line = {readfile {file} -linemode}
  while (!{eof {file}})
    echo "  " {line}
    line = {readfile {file} -linemode}
  end
  closefile {file}
end

setclock 0 0.1234567
create neutral /a
create neutral /b
create event_tofile /rec
setfield /rec fname events.txt threshold 1
addmsg /a /rec INPUT x
addmsg /b /rec INPUT x
addtask Simulate /##[CLASS=device] -action PROCESS
reset
step 1
setfield /a x 1
step 1
setfield /a x 2
setfield /b x 5
step 1
call /rec FLUSH
echo first run:
cat events.txt
reset
step 1
reset
setfield /a x 0
setfield /b x 0
step 1
setfield /a x 1
step 1
call /rec CLOSE
step 1
echo after two resets and a CLOSE:
cat events.txt

setclock 0 0.25
create pulsegen /pulse
setfield /pulse level1 1 delay1 1 width1 0.25 baselevel 0
create event_tofile /spikes
setfield /spikes fname spikes.txt threshold 0.5
addmsg /pulse /spikes INPUT output
// The recorder must see the pulse of the same step: it runs after it.
deletetasks
addtask Simulate /pulse -action PROCESS
addtask Simulate /spikes -action PROCESS
reset
step 5 -time
call /spikes CLOSE
echo recorded:
cat spikes.txt
create timetable /back
setfield /back method 4 fname spikes.txt maxtime 100
call /back TABFILL
str line = ""
int i
for (i = 0; i < {getfield /back maxpos}; i = i + 1)
  line = line @ " " @ {getfield /back timetable[{i}]}
end
echo read back:{line}

// No file name; and a file that cannot be made after one that could,
// which leaves the recorder open without a stream: each event says so.
create event_tofile /none
addtask Simulate /none -action PROCESS
reset
setfield /spikes fname no/such/dir/spikes.txt
call /spikes OPEN
step 2 -time
