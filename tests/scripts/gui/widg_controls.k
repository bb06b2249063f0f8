//korvale
// Labels, buttons, toggles and dialogs in a form on the test's own X server.
// Expected texts: the element types' own messages, the scripts' echoes with
// their placeholders filled in, and "%g" of the single-precision numbers an
// INPUT message brings (2.5, and 1e-7 as 1e-07).
setenv SIMPATH {getenv TESTDIR}/../../../startup
create xlabel /l
echo {exists /l}
create xform /f
create xlabel /f/l
echo [{getfield /f/l label}]
setfield /f/l title Shown
echo {getfield /f/l label}
copy /f/l /f/l2
echo {exists /f/l2} {getfield /f/l2 label}
copy /f/l /elsewhere
echo {exists /elsewhere}
// a button runs the commands tagged for the press
create xbutton /f/b -script "echo.d1 pressed <w>"
call /f/b B1DOWN
call /f/b B2DOWN
echo after B2DOWN
copy /f/b /f/b2
echo {exists /f/b2}
call /f/b B1DOWN
setfield /f/b label Both
echo {getfield /f/b onlabel} {getfield /f/b offlabel}
// a toggle runs its script with the new state
create xtoggle /f/t -script "echo <v>"
echo {getfield /f/t state}
call /f/t B1DOWN
echo state {getfield /f/t state}
call /f/t B1UP
echo state {getfield /f/t state}
setfield /f/t state 1
echo state {getfield /f/t state}
setfield /f/t label0 Off
echo [{getfield /f/t onlabel}] {getfield /f/t offlabel}
copy /f/t /f/t2
echo {exists /f/t2}
// a dialog shows what INPUT brings; each shown text reports like typing
create xdialog /f/d -script "echo.d1 return <v>; echo.key typed <v>"
create compartment /src
setfield /src Rm 2.5
addmsg /src /f/d INPUT Rm
create xdialog /f/fresh
addmsg /src /f/fresh INPUT Rm
addtask Simulate /f/d,/f/fresh -action PROCESS
setclock 0 1
reset
step 2
echo {getfield /f/d value} {getfield /f/d fvalue}
setfield /src Rm 1e-7
step 1
echo {getfield /f/fresh value}
call /f/d B1DOWN 7
echo {getfield /f/d value} {getfield /f/d fvalue}
call /f/d KEYPRESS abc
echo {getfield /f/d value} {getfield /f/d fvalue}
copy /f/d /f/d2
echo {exists /f/d2} {getfield /f/d2 value}
delete /f
echo {exists /f}
