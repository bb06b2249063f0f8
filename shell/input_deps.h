// What the input loop and the shell commands use of the error report and the
// log file.
#pragma once
#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/logfile.h"  // lprintf, lprint_only
