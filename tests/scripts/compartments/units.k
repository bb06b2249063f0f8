// korvale
// Abstract units, worked by hand with dt 0.1.
// unit, Em 0, Rm 1, Cm 1, inject 0.5 plus an INJECT message of 0.5: its
// method is 0 at first, which it does not have: every step reports
// "integration method 0 unavailable" and the state becomes 0. With forward
// Euler (method -1), state' = 1 - state gives state_n = 1 - 0.9^n:
// 0.1, 0.19, 0.271, and 1 - 0.9^10 = 0.65132156 after ten steps.
// RC, R 2, C 0.5 (RC = 1), V0 0.1, inject 0.2, and a message of a type the
// script adds (number 1) carrying 0.3: the state relaxes to
// V0 + R (0.2 + 0.3) = 1.1 exactly as exponential Euler steps it,
// 1.1 - e^-1 = 0.73212056 at t = 1 (ten steps).
// site: an activation set as a field is Ik at the next step; RESET clears it.
setclock 0 0.1
create neutral /src
addfield /src i
setfield /src i 0.5
create unit /u
setfield /u Rm 1 Cm 1 inject 0.5
addmsg /src /u INJECT i
create RC /rc
setfield /rc R 2 C 0.5 V0 0.1 inject 0.2
addfield /src extra
setfield /src extra 0.3
addmsgdef /rc EXTRA value
addmsg /src /rc EXTRA extra
create site /s
addtask Simulate /u,/rc,/s -action PROCESS
reset
step 2
echo {getfield /u state}
setmethod /u -1
reset
step
echo {getfield /u state}
step
echo {getfield /u state}
step
echo {getfield /u state}
step 7
echo {getfield /u state}
echo {getfield /rc state}
setfield /s activation 3
step
echo {getfield /s Ik}
reset
step
echo {getfield /s Ik} {getfield /s activation}
