// The job table and the clean-up table.
#include "shell/jobs.h"

#include <ctime>
#include <string>
#include <unordered_set>

#include "shell/shell.h"
#include "shell/terminal.h"

namespace {

JobEntry job[MAX_JOBS];
int max_jobs = 0;  // one past the highest slot ever used (slots below may be empty)
int grab_cpu = 0;  // 1 while some job has priority 0: the idle loop never sleeps

JobEntry cleanup[MAX_CLEANUPS];
int max_cleanups = 0;

// Functions that may be put in the job table by name.
std::unordered_set<JobFunc>& job_functions() {
  static std::unordered_set<JobFunc> set;
  return set;
}

// Out of line: its string would otherwise weigh on every pass of the job loop.
[[gnu::noinline]] void run_command_job(JobFunc function, const char* type, const char* name) {
  std::string word = name ? name : "";
  char* argv[] = {word.data(), nullptr};
  ScriptValue r = CallCommand(ToPFI(function), type, 1, argv);
  FreeScriptValue(&r);
}

void recompute_grab_cpu() {
  grab_cpu = 0;
  for (int i = 0; i < max_jobs; i++)
    if (job[i].function && job[i].priority == 0) {
      grab_cpu = 1;
      return;
    }
}

// Slot choice shared by jobs and clean-ups: slot 0 when free, else the first
// free slot below the high-water mark, else the mark itself.
int free_slot(JobEntry* table, int& max_used, int capacity) {
  for (int i = 0; i < max_used; i++)
    if (table[i].function == nullptr) return i;
  if (max_used >= capacity) return -1;
  return max_used++;
}

}  // namespace

void InitJobs() {
  for (auto& j : job) j = JobEntry{nullptr, 0, 0};
  for (auto& c : cleanup) c = JobEntry{nullptr, 0, 0};
  max_jobs = 0;
  max_cleanups = 0;
  grab_cpu = 0;
}

int AddJob(JobFunc function, int priority) {
  if (function == nullptr) return -1;
  if (priority < 0) priority = 0;
  int slot = free_slot(job, max_jobs, MAX_JOBS);
  if (slot < 0) return -1;
  // The count is left as the slot had it, so a slot reused after a priority
  // change keeps its phase.
  job[slot].function = function;
  job[slot].priority = priority;
  job[slot].command_type = nullptr;
  job[slot].command_name = nullptr;
  if (priority == 0) grab_cpu = 1;
  return slot;
}

int AddCommandJob(int (*command)(int, char**), const char* name, const char* type, int priority) {
  int slot = AddJob(FromPFI<JobFunc>(command), priority);
  if (slot < 0) return slot;
  job[slot].command_type = type ? type : "";
  job[slot].command_name = name;
  return slot;
}

void RemoveJob(int job_number) {
  if (job_number >= 0 && job_number < max_jobs) {
    job[job_number] = JobEntry{nullptr, 0, 0};
    if (job_number == max_jobs - 1) max_jobs--;
  }
  recompute_grab_cpu();
}

int SetJobPriority(int job_number, int priority) {
  if (job_number < 0 || job_number >= max_jobs) return -1;
  int old = job[job_number].priority;
  job[job_number].priority = priority < 0 ? 0 : priority;
  recompute_grab_cpu();
  return old;
}

int commands_running = 0;
bool cleanups_requested = false;

void RequestCleanups() { cleanups_requested = true; }

CommandRunning::CommandRunning() { ++commands_running; }
CommandRunning::~CommandRunning() { --commands_running; }

void RunRequestedCleanups() {
  cleanups_requested = false;
  ExecuteCleanups();
}

void ExecuteJobsPass() {
  // max_jobs and the slots are read afresh each time round, so a job that
  // removes or adds jobs takes effect within this same pass.
  for (int i = 0; i < max_jobs; i++) {
    JobEntry& j = job[i];
    if (j.function == nullptr) continue;
    long long seen = j.count++;
    // Priority 0 (the simulation) runs on every pass and priority 1 (the
    // display and the keyboard) on every other: no division for either.
    if (j.priority == 1) {
      if (seen & 1) continue;
    } else if (j.priority != 0 && seen % (static_cast<long long>(j.priority) + 1) != 0) {
      continue;
    }
    // A job (the simulation step above all) may hold element lists while
    // script code it runs ends statements: no clean-up may free them then.
    CommandRunning running;
    if (j.command_type)
      run_command_job(j.function, j.command_type, j.command_name);
    else
      j.function();
  }
}

void ExecuteJobs() {
  ExecuteJobsPass();
  // grab_cpu is tested first: with a simulation running no system call is
  // made here at all.
  if (!grab_cpu && AvailableCharacters() == 0) Usleep(100000);
}

void RunJobsUntil(bool (*done)()) {
  while (!done()) ExecuteJobs();
}

bool JobActive(int job_number, JobFunc function) {
  return job_number >= 0 && job_number < max_jobs && job[job_number].function == function;
}

const JobEntry* JobSlot(int job_number) {
  if (job_number < 0 || job_number >= MAX_JOBS) return nullptr;
  return &job[job_number];
}

int MaxJobs() { return max_jobs; }
int GrabCpu() { return grab_cpu; }

int AddCleanup(JobFunc function) {
  if (function == nullptr) return -1;
  int slot = free_slot(cleanup, max_cleanups, MAX_CLEANUPS);
  if (slot < 0) return -1;
  cleanup[slot].function = function;
  return slot;
}

void ExecuteCleanups() {
  for (int i = 0; i < max_cleanups; i++)
    if (cleanup[i].function) cleanup[i].function();
}

void RemoveCleanup(int index) {
  if (index < 0 || index >= max_cleanups) return;
  cleanup[index] = JobEntry{nullptr, 0, 0};
  if (index == max_cleanups - 1) max_cleanups--;
}

int MaxCleanups() { return max_cleanups; }

void RegisterJobFunction(JobFunc function) {
  if (function) job_functions().insert(function);
}

bool IsJobFunction(JobFunc function) {
  return function && job_functions().count(function) != 0;
}

void Usleep(long microseconds) {
  if (microseconds <= 0) return;
  timespec ts;
  ts.tv_sec = microseconds / 1000000;
  ts.tv_nsec = (microseconds % 1000000) * 1000;
  // An interrupting signal ends the wait early; the caller's loop goes on.
  nanosleep(&ts, nullptr);
}

void Sleep() { Usleep(100000); }
