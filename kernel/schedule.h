// Clocks, the schedule of tasks and the simulation step.
//
// Handlers of every library read clock_value[0] (dt) and clock_active[] directly,
// and simulation_time/current_step, so these are plain globals.
#pragma once

#include <vector>

#include "kernel/kernel.h"
#include "kernel/step_threads.h"

struct RecordBytes;

inline constexpr int NCLOCKS = 100;   // clocks 0-99; an element can use 0-31 (flags bits 0-4)
inline constexpr int MAXTASKS = 100;  // entries of the schedule table

extern double clock_value[NCLOCKS];  // clock periods, simulation time units; 0 = unset; [0] is dt
extern short clock_active[NCLOCKS];  // 1 where the clock fires in the step being executed
extern double simulation_time;       // time simulated since the last reset
extern int current_step;             // steps completed since the last reset

struct Task;
using TaskFunc = int (*)(Task*);

// One schedule entry. The task function is called once per step with the entry.
struct Task {
  TaskFunc function;
  int build_kind;   // 3: build_data is a SimulateData record; otherwise a word count
  void* build_data; // SimulateData*, or a private copy of the words (char**)
  int argc;         // words of the task, function name included
  char** argv;      // private, null-terminated; argv[0] is the task function's name
};

// The build data of a Simulate task: captured once at Reschedule so that the
// step loop needs no path expansion, action lookup or handler lookup.
struct SimulateData {
  ElementList* list;       // the elements to act on
  Action action;           // private copy of the action record, argc 0
  ActionList** entries;    // per element: its object type's action-list entry, or null
  // Per element, an index into step_kinds: the direct step of its entry's
  // handler for the action (its type's step record, StepRow) with that
  // step's asking routine, and the step that reads a digest of its messages
  // with what makes the digest; kind 0 has none of them. A
  // network's elements are of a few kinds, so the loop reads two bytes per
  // element instead of four pointers. The distinct debug levels of those
  // handlers decide in each pass whether the direct steps may run.
  struct StepKind {
    DirectStepFunc step;
    DirectAskFunc ask;
    PlannedStepFunc planned;
    StepPlanFunc plan;
    BatchStepFunc batch;  // the step's routine for a run of elements, or null
    // Registered as safe to share among threads (its type's row),
    // with its two tests of an element (null: every element fits).
    bool shared;
    bool (*fits_messages)(const Element*);
    bool (*fits_now)(const Element*);
    // The bytes of its record the step writes (kWrittenBytesMost ranges,
    // ending at the first empty one); null: the whole record.
    const RecordBytes* writes;
  };
  unsigned short* kinds;
  std::vector<StepKind> step_kinds;
  // The digests, made anew when message_changes has moved from
  // plan_changes, lie in plan_words from plan_at[i] on (kNoPlan: the
  // element has none, its direct step runs).
  unsigned* plan_at;
  std::vector<unsigned long> plan_words;
  unsigned long plan_changes;
  bool plans_made;
  bool any_planned;
  // The pass's records and messages do not fit in the cache: the loop asks
  // for them ahead. A smaller pass stays in the cache from step to step,
  // and the asking would only add work.
  bool ask_ahead;
  // Runs of consecutive elements shared out among the step threads, in list
  // order: each element of one takes a step that may be shared, and none
  // reads another's record through its messages. Made with the digests.
  struct SharedRun {
    int begin, end;  // [begin, end) of the list
  };
  std::vector<SharedRun> shared_runs;
  unsigned long runs_made;  // counts the makings, so that a pass under way sees it
  // The addresses each element of a shared run reads of others (ForEachRead),
  // as the runs were made: read_addresses[read_from[i]] up to
  // read_from[i + 1] for list element i, so that the chains made from the
  // runs need not walk the messages again (a network's channel has a
  // hundred). read_from is empty where the runs have none.
  std::vector<std::uintptr_t> read_addresses;
  std::vector<unsigned> read_from;
  // The pass's steps are all one shared run: it may go in a chain with the
  // passes beside it (RunChunkChain).
  bool whole_run;
  bool any_shared;
  // The pass laid out, with the digests, in stretches of consecutive
  // elements that step the same way (elements without an entry left out),
  // so that a pass with no shared run asks no element how it steps.
  enum StretchWay : unsigned char { kHandlers, kDirect, kBatch, kPlanned };
  struct Stretch {
    int begin, end;       // [begin, end) of the list
    unsigned short kind;  // the elements' kind (kHandlers: any kind without a direct step)
    StretchWay way;
    const StepKind* step;  // step_kinds[kind], while the stretches stand
    object_type* object;   // the entries' object type, one for the whole stretch
  };
  std::vector<Stretch> stretches;
  std::vector<DirectAskFunc> kind_asks;  // step_kinds' asking routines, for the asking ahead
  // What a pass by stretches asks for ahead of each element's step, found
  // once from the records, digests and messages as they stand: the lines
  // from ask_lines[ask_from[i]] to ask_lines[ask_from[i + 1]], and 1 in
  // ask_own[i] where its kind has an asking routine of its own. Both run on
  // past the list's end (nothing to ask), so that the pass asks without
  // testing for it. Made anew with the stretches and whenever a message has
  // changed.
  std::vector<const void*> ask_lines;
  std::vector<unsigned> ask_from;
  std::vector<unsigned char> ask_own;
  unsigned long ask_changes;
  bool asks_made;
  bool any_holding;  // some kind's step may hold its sends (StepRow::deliver)
  bool threads_hold;  // in the run being stepped, the threads hold them too
  // The elements a thread sent back to the main thread in a run, from the
  // first element of their chunk on, and how many each chunk sent.
  std::vector<int> sent_back;
  int sent_back_count[kMaxStepThreads];
  static constexpr unsigned kNoPlan = ~0u;
  static constexpr int kMaxDebugLevels = 4;
  const int* debug_levels[kMaxDebugLevels];
  int ndebug_levels;
};

// Clocks
void SetClock(int number, double value);
double GetClock(int number);
void CheckClocks();
void CheckClocksSet();
void AssignElementClock(Element* element, int clock);
void ShowClocks(int argc, char** argv);  // showclocks "void"

// Schedule
void InitSchedule();
// A deleted element stays in the captured lists until the next Reschedule;
// deletion marks the schedule stale and the next step drops such elements
// (without picking up elements created since, which wait for a Reschedule).
void MarkScheduleStale();
void DropDeletedFromSchedule();
// After the element's object type changed (addaction, deleteaction): the
// passes that hold it call its new handler entries from the next step on.
// Returns the number of passes for action_type whose path names the element
// without holding it (it did not answer that action at the last reschedule):
// those take it in only at the next reset.
int RescheduleElementActions(Element* element, int action_type);
// Called by reset after its reschedule; adding a task ends what it notes.
void NoteRescheduleAtReset();
extern bool schedule_stale;
// The reaper frees deleted elements without rebuilding the lists: it marks
// them due, and they are built once before they are next read (a step,
// reset, check, showsched, WorkingTasks), so deleting stays linear however
// many statements it takes.
void MarkScheduleForRebuild();
extern bool schedule_rebuild_due;
void ClearWorkingSchedule();
void Reschedule(int argc = 0, char** argv = nullptr);  // resched "void"
int ExecuteTasks(int argc = 0, char** argv = nullptr);
// One step of the working schedule: ExecuteTasks without the command's words.
void StepTasks();
int WorkingTasks();
Task* GetWorkingTask(int i);
Task* GetSchedule();
int GetMaxTasks();

// Sends held back while a pass steps elements of one kind. A step
// whose step record names a deliver routine (StepRow::deliver) may put aside what it sends to
// elements that nothing else of the pass reads, while sends_may_wait is
// true; it then sets sends_held. The pass calls deliver before it steps or
// calls anything else (another kind's step, a handler, a shared run) and at
// its end, so that every other element sees them delivered, in their
// order, as if sent at once. sends_may_wait is only ever true on the main
// thread, inside such a step of a pass run with more than one step thread.
extern bool sends_may_wait;
extern bool sends_held;
// On a step thread, while it takes the step of an element that holds its
// sends (one that a run would otherwise send back, e.g. a spike generator
// that fires) in a run whose threads hold them: the chunk of the run, into
// whose share of the holds the sends go, so that they are delivered in
// list order. -1 otherwise.
extern thread_local int step_holds_into;
// True while the main thread takes the step of an element that a thread of
// a shared run sent back: the element met the run's test of its messages
// (the fits_messages of its row's thread rule) as they stand.
extern bool stepping_sent_back;
// Delivers what is held now (nothing when nothing is).
void DeliverHeldSends();
// An EVENT handler that reads nothing a held send changes (it logs the
// event): an event to it need not wait for the held ones before it.
void RegisterHeldSendsBystander(ActionFunc handler);
bool IsHeldSendsBystander(const void* handler);

// The standard task
int Simulate(Task* task);
int BUILD_Simulate(int argc, char** argv, Task* task);
int CHECK_Simulate();

// Running a simulation
void StepSimulation();  // job functions of the job table
void TStepSimulation();
int ActivateStep(int mode, int nsteps, int verbose, float start_time, float duration);
// Steps of a run by time: the smallest n with n dt >= duration, a duration
// within a millionth of a step of a whole number of steps giving exactly that
// number; 1 for a duration of 0 or less; -1 when dt is not positive or the
// count is not a number or passes the largest int.
int TimedRunSteps(double duration, double dt);
void SetBreakFlag(int argc = 0, char** argv = nullptr);  // stop "void"
int GetCurrentStep();
void SetCurrentStep(int step);
void StepStatus();
void RemoveSimulationJob();
int SimulationJob();  // the job index of the running simulation, -1 when idle

// Reset and check
void SimReset();
void ResetSimState();
void ResetElements(ElementList* list);
void ResetTmin();
void CheckSimulation(int argc = 0, char** argv = nullptr);  // check "void"

// Commands
void do_simulate(int argc, char** argv);        // step "void"
void do_reset(int argc, char** argv);           // reset "void"
void do_set_clock(int argc, char** argv);       // setclock "void"
float do_getclock(int argc, char** argv);       // getclock "float"
void do_element_clock(int argc, char** argv);   // useclock "void"
void do_add_schedule(int argc, char** argv);    // addtask "void"
void do_clear_schedule(int argc, char** argv);  // deletetasks "void"
void do_list_tasks(int argc, char** argv);      // showsched "void"
