// korvale
// Output files and a solver made, set up, copied and deleted round after
// round. Each round's script_out says tick on both steps, its asc_file
// holds its own lines (time and x: 0 and 0.5 with x = the round number),
// each disk_out file is an FMT1 file of one variable and two frames
// (96 + 12 + 2 * 4 = 116 bytes), and after the deletes nothing of them is
// left. Under the sanitizer build the leak check fails this test when a
// deleted element's file names, formats, command words or a solver's
// arrays are not freed.
setclock 0 0.5
create neutral /src
int round
str e
for (round = 1; round <= 3; round = round + 1)
    setfield /src x {round}
    create asc_file /a
    setfield /a filename a{round}.txt float_format %g leave_open 1
    create disk_out /o
    setfield /o filename o{round}.fmt
    create par_disk_out /p
    setfield /p filename p{round}.fmt
    create res_asc_file /r
    setfield /r filename r{round}.txt
    create script_out /s
    setfield /s command "echo tick"
    addmsg /src /a SAVE x
    addmsg /src /o SAVE x
    addmsg /src /p SAVE *0 x
    addmsg /src /r SAVE x
    copy /a /a2
    setfield /a2 filename c{round}.txt
    create neutral /cell
    create compartment /cell/soma
    setfield /cell/soma Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07
    create hsolve /cell/solve
    setfield /cell/solve path ../#[TYPE=compartment]
    call /cell/solve SETUP
    deletetasks
    addtask Simulate /##[CLASS=output] -action PROCESS
    reset
    step 2
    foreach e (/a /a2 /o /p /r /s /cell)
        delete {e}
    end
    sh "cat a"{round}".txt; wc -c < o"{round}".fmt"
end
le /
