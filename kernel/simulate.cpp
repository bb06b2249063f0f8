// Running a simulation: the step job, its start and end, stop, reset and check.
#include "sys/procstat.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/event.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "kernel/step_threads.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "sys/getopt.h"

double simulation_time = 0.0;
int current_step = 0;

namespace {

// The run in progress.
int nsteps_run = 0;       // steps run by this step command
int steps_left = 0;
int break_flag = 0;
int simulation_job = -1;  // job index; -1 when no simulation runs
int verbose = 0;
float run_start_time = 0.0f;
float run_duration = 0.0f;
double start_user_cpu = 0.0;  // s
double start_sys_cpu = 0.0;   // s

std::vector<void (*)()>& RunEndHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// Taken once per run: a call, so that the step that ends no run saves no
// registers for it.
[[gnu::noinline]] void EndRun() {
  RemoveJob(simulation_job);
  simulation_job = -1;
  for (auto hook : RunEndHooks()) hook();
  if (IsSilent() <= 0) {
    StepStatus();
    double user = 0.0, sys = 0.0;
    rtd(&user, &sys);
    std::printf("completed %d steps in %f cpu seconds\n", nsteps_run, user - start_user_cpu);
  }
}

// One step of the simulation job; returns after the bookkeeping common to
// both kinds of run.
inline void OneStep() {
  StepTasks();
  ++nsteps_run;
  ++current_step;
  simulation_time += clock_value[0];
}

bool SimulationEnded() { return simulation_job < 0; }

}  // namespace

void StepStatus() {
  if (IsSilent() < 2) std::printf("time = %f ; step = %d          \n", simulation_time, current_step);
}

void StepSimulation() {
  OneStep();
  --steps_left;
  if (verbose && IsSilent() <= 0) StepStatus();
  if (!break_flag && steps_left > 0) return;
  EndRun();
}

// A run by time is counted in steps when it starts (TimedRunSteps), so that
// how many steps it takes does not depend on the time it starts from.
void TStepSimulation() {
  OneStep();
  --steps_left;
  if (verbose && IsSilent() <= 0) StepStatus();
  if (!break_flag && steps_left > 0) return;
  EndRun();
}

int TimedRunSteps(double duration, double dt) {
  // Durations typed as decimals are whole numbers of steps only up to the
  // rounding of duration / dt; a millionth of a step absorbs that.
  constexpr double kTolerance = 1e-6;  // steps
  if (std::isnan(duration) || !(dt > 0.0)) return -1;
  if (duration <= 0.0) return 1;
  double n = std::ceil(duration / dt - kTolerance);
  if (!(n <= static_cast<double>(INT_MAX))) return -1;
  return n < 1.0 ? 1 : static_cast<int>(n);
}

int ActivateStep(int mode, int nsteps, int verbose_flag, float start_time, float duration) {
  steps_left = nsteps;
  break_flag = 0;
  nsteps_run = 0;
  verbose = verbose_flag;
  run_start_time = start_time;
  run_duration = duration;
  rtd(&start_user_cpu, &start_sys_cpu);
  simulation_job = AddJob(mode == 0 ? StepSimulation : TStepSimulation, 0);
  return simulation_job;
}

void SetBreakFlag(int, char**) { break_flag = 1; }
int GetCurrentStep() { return current_step; }
void SetCurrentStep(int step) { current_step = step; }
int SimulationJob() { return simulation_job; }

void RemoveSimulationJob() {
  if (simulation_job >= 0) {
    RemoveJob(simulation_job);
    for (auto hook : RunEndHooks()) hook();
  }
  simulation_job = -1;
}

void do_simulate(int argc, char** argv) {
  if (simulation_job >= 0) {
    std::printf("simulation is already in progress [%d]\n", simulation_job);
    return;
  }
  int use_time = 0, verbose_flag = 0, background = 0;
  initopt(argc, argv, "[steps-or-time] -time -verbose -background");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (std::strcmp(Q_optopt, "-time") == 0) use_time = 1;
    else if (std::strcmp(Q_optopt, "-verbose") == 0) verbose_flag = 1;
    else if (std::strcmp(Q_optopt, "-background") == 0) background = 1;
  }
  if (status < 0 || optargc > 2) {
    printoptusage(argc, argv);
    return;
  }
  const char* arg = optargc == 2 ? optargv[1] : nullptr;
  int job;
  if (!use_time) {
    // A count below one, or one beyond an int, runs a single step rather
    // than a number wrapped from it.
    long n = arg ? std::strtol(arg, nullptr, 10) : 1;
    int nsteps = n < 0 || n > INT_MAX ? 0 : static_cast<int>(n);
    job = ActivateStep(0, nsteps, verbose_flag, static_cast<float>(simulation_time), 0.0f);
  } else {
    double duration = arg ? std::strtod(arg, nullptr) : simulation_time;
    // A run by time on a clock that does not advance the time is refused.
    if (duration > 0.0 && !(simulation_time + clock_value[0] > simulation_time)) {
      ReportError("Invalid simulation step size of %f\n", clock_value[0]);
      return;
    }
    int nsteps = TimedRunSteps(duration, clock_value[0]);
    if (nsteps < 0) {
      ReportError("Invalid simulation duration of %f\n", duration);
      return;
    }
    job = ActivateStep(1, nsteps, verbose_flag, static_cast<float>(simulation_time), static_cast<float>(duration));
  }
  if (job < 0 || background) return;
  // A foreground run drives the job table itself, so the other jobs (the
  // display, the keyboard) keep running; an interrupt ends the run between
  // two steps and returns to the top level.
  const StepClock timed;
  while (!SimulationEnded()) {
    ExecuteJobsPass();
    if (InterruptPending()) {
      RemoveSimulationJob();
      CheckInterrupt();
    }
  }
}

void ResetTmin() {
  int buffer_class = ClassID("buffer");
  if (buffer_class == 0) return;
  ElementStack* stack = NewPutElementStack(RootElement());
  if (!stack) return;
  while (Element* e = NewFastNextElement(TRAVERSE_COMPONENTS, stack)) {
    if (!e->object || !CheckClass(e, buffer_class)) continue;
    Buffer* b = static_cast<Buffer*>(e);
    b->tmin = 0.0f;
    if (e->object->name && std::strcmp(e->object->name, "passive_buffer") == 0) ClearBuffer(b);
  }
  NewFreeElementStack(stack);
}

void ResetSimState() {
  current_step = 0;
  simulation_time = 0.0;
  StepStatus();
  SetBreakFlag();
  ResetErrors();
  Reschedule();
  NoteRescheduleAtReset();
  ResetTmin();
}

namespace {
std::vector<void (*)()>& ResetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
std::vector<void (*)()>& PostResetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
}  // namespace

void AddRunEndHook(void (*hook)()) {
  if (hook) RunEndHooks().push_back(hook);
}

void AddResetHook(void (*hook)()) {
  if (hook) ResetHooks().push_back(hook);
}

void AddPostResetHook(void (*hook)()) {
  if (hook) PostResetHooks().push_back(hook);
}

void SimReset() {
  ResetSimState();
  // A default thread count takes its part of the machine as it is now.
  ReviewStepThreads();
  for (auto hook : ResetHooks()) hook();
  Action action{};
  action.name = const_cast<char*>("RESET");
  action.type = RESET;
  // Concentrations first: a channel gated by a concentration takes its
  // reset state from the concentration's reset value, not from what the
  // last run (or nothing) left there, whichever was created first.
  const int concentration = ClassID("concentration");
  for (int pass = 0; pass < 2; ++pass) {
    ElementStack* stack = NewPutElementStack(RootElement());
    if (!stack) return;
    while (Element* e = NewFastNextElement(TRAVERSE_SKIP_BLOCKED | TRAVERSE_COMPONENTS, stack)) {
      // An element a handler deleted earlier in the walk has had its DELETE.
      if (!e->object || (e->flags & (ELEMENT_HSOLVED | ELEMENT_DELETED))) continue;
      if (concentration != 0 && (CheckClass(e, concentration) != 0) != (pass == 0)) continue;
      if (!GetActionFunc(e->object, RESET, nullptr, nullptr)) continue;
      CallActionFunc(e, &action);
    }
    NewFreeElementStack(stack);
    if (concentration == 0) break;
  }
  for (auto hook : PostResetHooks()) hook();
}

void ResetElements(ElementList* list) {
  if (!list) return;
  Action action{};
  action.name = const_cast<char*>("RESET");
  action.type = RESET;
  for (int i = 0; i < list->count; ++i) {
    Element* e = list->elements[i];
    if (e && e->object && GetActionFunc(e->object, RESET, nullptr, nullptr)) CallActionFunc(e, &action);
  }
}

void do_reset(int, char**) { SimReset(); }

void CheckSimulation(int, char**) {
  Reschedule();
  double dt = clock_value[0];
  if (dt <= 0.0) {
    ReportError("Invalid simulation step size of %f\n", dt);
  }
  Action action{};
  action.name = const_cast<char*>("CHECK");
  action.type = CHECK;
  ElementStack* stack = NewPutElementStack(RootElement());
  if (stack) {
    while (Element* e = NewFastNextElement(TRAVERSE_SKIP_BLOCKED, stack)) {
      if (!e->object) continue;
      double period = clock_value[e->flags & ELEMENT_CLOCK_MASK];
      if (period < dt) {
        ReportError("the interval for '%s' (%f) is less than the simulation dt (%f)\n", Pathname(e), period, dt);
      }
      if (GetActionFunc(e->object, CHECK, nullptr, nullptr)) CallActionFunc(e, &action);
    }
    NewFreeElementStack(stack);
  }
  CHECK_Simulate();
}
