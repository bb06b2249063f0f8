// debug without a level prints and returns the level (0 at start); with 2 it
// stores and returns 2. debugfunc of a function with no flag prints "unable
// to selectively debug function '...'" and gives 0; the shell's own flag
// DEBUG_GetFuncAddress is found, and with 1 the sum with the global level 2
// is printed and returned: 3. gctrace returns the flag
// before the call: 0 the first time (and switches tracing on, so the second
// gctrace call is traced as "Command gctrace({0})"), then 1.
echo {debug}
echo {debug 2}
echo {debugfunc NoSuchFunction 3}
echo {debugfunc GetFuncAddress 1}
echo {gctrace 5} {gctrace 0}
echo {gftrace 1} {gftrace 0}
