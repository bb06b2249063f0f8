// korvale
// Script actions and script-defined object types. Expected lines follow
// from the rules: a script PROCESS on /a replaces the compartment handler
// there only, so with inject on /a's Vm stays at its reset value -0.07
// while /b (the same inject, Rm 1e9, Cm 1e-11, dt 1e-4) charges by
// exponential Euler one step: Vm = Em + I Rm (1 - exp(-dt/(Rm Cm)))
// = -0.07 + 1e-10 1e9 (1 - e^-0.01) = -0.07 + 0.1 0.00995017 = -0.0690050;
// the script function gets PROCESS as its first argument, then the words
// given to call, and runs with its element as the working element. deleteaction brings the handler back after the next
// reset (the schedule takes its entries at reset), and a second deleteaction
// meets the permanent library entry. New action names get 10000, 10001 in
// order of first use; addaction NAME 500 registers 500.
setclock 0 1e-4
addtask Simulate /##[CLASS=membrane] -action PROCESS
function myproc
  echo {argv 1} {argv 2} {el .}
end
function wrapped
  echo wrapped {argv 1}
  call . PROCESS -parent
end
create compartment /a
create compartment /b
setfield /a Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 1e-10
setfield /b Rm 1e9 Cm 1e-11 Em -0.07 initVm -0.07 inject 1e-10
addaction /a PROCESS myproc
reset
step
echo {getfield /a Vm} {getfield /b Vm}
deleteaction /a PROCESS
reset
step
echo {getfield /a Vm}
deleteaction /a PROCESS

addaction MYACT 500
addaction /a FIRSTNEW myproc
addaction /b SECONDNEW myproc
listactions > actions.txt
sh "grep -o '500 \] MYACT\|10000 \] FIRSTNEW\|10001 \] SECONDNEW' actions.txt"
call /a FIRSTNEW x y

// A script action can reach the handler of the type below with -parent.
addaction /b PROCESS wrapped
reset
step
echo {getfield /b Vm}

// A new object type from a shaped element.
create compartment /proto/c
setfield /proto/c Rm 5
addaction /proto/c PROCESS myproc
addobject scriptcomp /proto/c -author someone -description first -description second
create scriptcomp /m
echo {isa compartment /m} {isa scriptcomp /m} {isa neutral /m} {exists /proto/c} {getfield /m Rm}
reset
step
deleteaction /m PROCESS
// The name is looked at before the element.
addobject scriptcomp /nowhere
addobject plaincomp /nowhere
create compartment /proto/p
addobject plaincomp /proto/p
showobject scriptcomp > scriptcomp.txt
sh "sed -n '/^author/p;/^DESCRIPTION/,$p' scriptcomp.txt"
showobject plaincomp > plaincomp.txt
sh "sed -n '/^author/p;/^DESCRIPTION/,$p' plaincomp.txt"

// Defaults of a type.
setdefault compartment Rm 2.0 Cm
echo {setdefault compartment Rm 2.0 nofield 3}
echo {getdefault compartment Rm}
create compartment /d
echo {getfield /d Rm}
setdefault nosuch Rm 1
