// Names shared by the schedule's own files only.
#pragma once

#include "kernel/library.h"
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

// The shared runs of a Simulate task's pass as [begin, end) of its list,
// made anew first when the messages have changed, as a step would.
std::vector<SimulateData::SharedRun> SharedRunsOf(Task* task);
// The fewest elements of a shared run (the starting one when elements < 1:
// KORVALE_SHARED_RUN_MIN, or the default).
void SetSharedRunMinimum(int elements);
// Takes the minimum and the chunk size from KORVALE_SHARED_RUN_MIN (start-up).
void ReadSharedRunSetting();

// Whether the rows registered say that handler's direct step for action may
// run on a step thread, with the rule's two tests (null: every element fits)
// and, where writes is given, the bytes the step writes (null: the whole record).
bool FindWorkerRule(const void* handler, int action, ParallelFitFunc* fits_messages, ParallelFitFunc* fits_now,
                    const RecordBytes** writes = nullptr);
