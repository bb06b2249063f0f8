// Debugging switches that any part of the program may read.
#pragma once

// Global debug level, set by the debug command.
extern int debug;

// Per-function debug flags "DEBUG_<function>" that `debugfunc` sets. They live
// in a table of their own so that no other program variable can be reached
// by name. Registering a name again points it at the new flag.
void RegisterDebugFlag(const char* name, int* flag);
int* FindDebugFlag(const char* name);  // NULL when not registered
