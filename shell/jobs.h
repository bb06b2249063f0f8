// The job table: cooperative background work run while the shell waits for a
// typed line (and by a foreground simulation run), and the clean-up table run
// after each idle pass.
#pragma once

using JobFunc = void (*)();

// One slot of the job table and of the clean-up table.
struct JobEntry {
  JobFunc function;  // nullptr = empty slot
  int count;         // passes seen since the job was added
  int priority;      // 0 = every pass, p = every (p+1)-th pass
  // A command run as a job: `function` is the command's address, called as
  // the command it is, with its registered name as its only word.
  const char* command_type = nullptr;  // its result-type text; nullptr: a plain job
  const char* command_name = nullptr;
};

constexpr int MAX_JOBS = 100;
constexpr int MAX_CLEANUPS = 100;

// Empties both tables (kernel start-up).
void InitJobs();

// Adds a job; returns its job number (slot index) or -1 (null function, table
// full). A negative priority counts as 0; priority 0 turns grab_cpu on.
int AddJob(JobFunc function, int priority);
// Adds a command (int argc, char** argv) as a job: each run calls it with
// argc 1 and argv {name}, converting its result by type and dropping it. The
// name and type texts must outlive the job (the registry's own copies do).
int AddCommandJob(int (*command)(int, char**), const char* name, const char* type, int priority);
// Empties a slot; out-of-range numbers change nothing except that the busy
// flag is recomputed.
void RemoveJob(int job_number);
inline void DeleteJob(int job_number) { RemoveJob(job_number); }
// Stores a new priority (negative -> 0) in a slot below max_jobs and
// recomputes grab_cpu. Returns the old priority, or -1 for no such slot.
int SetJobPriority(int job_number, int priority);

// One pass over the job table, then the 100 ms idle sleep when no job of
// priority 0 exists and no key is waiting.
void ExecuteJobs();
// One pass without the idle sleep (a foreground run never sleeps between
// passes since its own job has priority 0).
void ExecuteJobsPass();
// Runs passes until done() returns true; the foreground `step` uses it with
// "the simulation job has ended" as its predicate. done() is checked before
// every pass.
void RunJobsUntil(bool (*done)());
// True while the slot holds exactly this function.
bool JobActive(int job_number, JobFunc function);

// Read access for the job commands and tests.
const JobEntry* JobSlot(int job_number);  // nullptr outside 0..MAX_JOBS-1
int MaxJobs();
int GrabCpu();

// Clean-up functions (the kernel's element reaper), run after idle passes.
int AddCleanup(JobFunc function);
void ExecuteCleanups();
void RemoveCleanup(int index);
int MaxCleanups();

// The end of a statement of a script or typed line. While no command is
// running (no command's code further up the stack can still hold an element
// pointer) the clean-ups run there too, so that a long batch script frees
// the elements it deletes as it goes instead of only at the prompt.
// Most statements leave nothing to clean up: a script loop then pays one
// test per statement, not a call of every clean-up function.
extern int commands_running;
extern bool cleanups_requested;
void RunRequestedCleanups();
inline void StatementDone() {
  if (commands_running == 0 && cleanups_requested) [[unlikely]]
    RunRequestedCleanups();
}
// Work for the clean-ups is waiting (an element was deleted): the next end
// of a statement outside any command runs them.
void RequestCleanups();
// Brackets every command call and every job run, for StatementDone.
struct CommandRunning {
  CommandRunning();
  ~CommandRunning();
  CommandRunning(const CommandRunning&) = delete;
  CommandRunning& operator=(const CommandRunning&) = delete;
};

// Functions that may run as jobs: `addjob` accepts only these, since a job
// is called with no arguments and any other registered function would be
// called with a wrong signature. The keyboard reader, the simulation steps and
// the X event loop register themselves here at start-up.
void RegisterJobFunction(JobFunc function);
bool IsJobFunction(JobFunc function);

// Waits without reading anything.
void Usleep(long microseconds);
void Sleep();  // 100 ms
