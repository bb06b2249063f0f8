// SAVE2/RESTORE2 records of the compartment libraries: a 32-bit count, then
// that many 64-bit doubles, in the open parameter file (Action::data).
#pragma once

#include <cstdio>

#include "kernel/kernel.h"

// Writes the count n and the n values.
void SaveDoubles(Action* action, const double* values, int n);
// Reads a record written for n values into values. Returns 0 when it fits;
// otherwise reports "Invalid savedata length" under handler's name, changes
// nothing, and returns the count read, so the kernel skips that many values.
// A record cut short reports "Invalid savedata" and returns the number of
// values missing.
int RestoreDoubles(Action* action, double* values, int n, const char* handler, Element* element);
