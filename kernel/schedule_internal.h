// Names shared by the schedule's own files only.
#pragma once

#include "kernel/schedule.h"

using BuildFunc = int (*)(int, char**, Task*);

// Task functions and build hooks are called with a Task* rather than the
// (argc, argv) of commands, so only functions known to have that form are
// accepted: a name must be in the function registry and its address must be
// one of these. Simulate is the standard one.
void RegisterTaskFunction(TaskFunc function, BuildFunc build);
TaskFunc FindTaskFunction(const char* name);
BuildFunc FindBuildHook(const char* task_name);
// The task function that a build hook belongs to.
TaskFunc TaskOfBuildHook(BuildFunc build);
