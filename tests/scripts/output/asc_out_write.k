// korvale
// Header lines through OUT_OPEN and OUT_WRITE, then the run's lines after
// them; OUT_WRITE on a closed stream is refused with the message; FLUSH on
// a closed stream does nothing and succeeds. Words of OUT_WRITE are data:
// "%s%n%d" is written as it stands. float_format takes only a format with
// exactly one floating conversion; others are refused and the old one kept.
// Expected lines written by hand: /src y = 3, dt 0.5.
setclock 0 0.5
create neutral /src
setfield /src y 3
create asc_file /out
setfield /out filename head.txt leave_open 1
addmsg /src /out SAVE y
addtask Simulate /##[CLASS=output] -action PROCESS
reset
call /out OUT_OPEN
call /out OUT_WRITE t v
call /out OUT_WRITE %s%n%d 100%
step 3
call /out FLUSH
sh cat -A head.txt
echo closed stream
create asc_file /shut
setfield /shut filename shut.txt
call /shut OUT_OPEN
call /shut OUT_WRITE never
call /shut FLUSH
echo flush done
sh cat -A shut.txt
echo formats
str fmt
foreach fmt ("%d" "%s" "%g %g" "%n" "%*g" "%Lf" "text" "%5.2e%" "%.2e %%")
  setfield /out float_format {fmt}
  echo {getfield /out float_format}
end
