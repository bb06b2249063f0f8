// debug without a level prints and returns the level (0 at start); with 2 it
// stores and returns 2. debugfunc of a function with no flag prints "unable
// to selectively debug function '...'" and gives 0; the shell's own flag
// DEBUG_GetFuncAddress is found, and with 1 the sum with the global level 2
// is printed and returned: 3. gctrace returns the flag
// before the call: 0 the first time (and switches tracing on, so the second
// gctrace call is traced as "Command gctrace({0})"), then 1.
// Levels are kept within half the int range, 1073741823 either way, so that
// the handlers' sum of the global level and their own flag cannot overflow:
// 2147483647 for both gives 1073741823 and the sum 2147483646; the sum of the
// two lowest levels is -2147483646.
echo {debug}
echo {debug 2}
echo {debugfunc NoSuchFunction 3}
echo {debugfunc GetFuncAddress 1}
echo {gctrace 5} {gctrace 0}
echo {gftrace 1} {gftrace 0}
silent 1
echo {debug 2147483647}
echo {debugfunc GetFuncAddress 2147483647}
echo {debug -99999999999}
echo {debugfunc GetFuncAddress -2147483648}
debug 0
debugfunc GetFuncAddress 0
silent 0
