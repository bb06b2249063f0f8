// Weak stand-ins for functions of other parts of the shell that the script
// layer calls and that have not landed yet; the real definitions override
// these.
#include "shell/errors.h"

__attribute__((weak)) void RecordStartTime() {}
