// The synaptic channel of synchan and synchan2: a conductance Gk (S) that
// follows a dual exponential after every delivered spike,
//   dX/dt = activation - X/tau1,   dY/dt = X - Y/tau2,   Gk = norm Y,
// advanced by the exact one-step factors of its clock's period, with
// Ik = (Ek - Vm) Gk (A). Spikes arrive as EVENT actions on SPIKE messages,
// one synapse record (weight, delay) per message, and wait in the channel's
// pending queue until their delay has passed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "kernel/step_threads.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"
#include "synapses/newconn/synchan_step.h"

int DEBUG_Synchan = 0;

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kDueOffset = 0.9;      // steps; rounds a delay just short of a step up to it

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }

// Calls f(i) for every synapse whose message is m, in index order. A SPIKE
// message carries the index of its record (Msg::dst_index, set when the
// record is made or renumbered), so a spike finds its synapse without a
// scan of the array or a look-up in a table of all messages; the index is
// checked against the record, and the scan remains the fallback.
template <class F>
void ForEachSynapseOf(Synchan_type* c, const Msg* m, F f) {
  int i = m->dst_index;
  if (i >= 0 && i < c->nsynapses && SynapseAt(c, i)->mi == m) {
    // Records are made one per message; a second record naming the same
    // message can only come from an assignment to mi, which leaves the
    // message's index naming the first.
    f(i);
    return;
  }
  for (int k = 0; k < c->nsynapses; ++k)
    if (SynapseAt(c, k)->mi == m) f(k);
}

// ---- RECALC ---------------------------------------------------------------------------

}  // namespace

void DualExpConstants(Synchan_type* c, const char* where, bool normalize) {
  double dt = ClockDt(c);
  if (!(c->tau1 > 0.0f) || !(c->tau2 > 0.0f)) {
    // Zero time constants (the defaults) would make norm infinite and Gk
    // NaN, which then poisons the compartment: the channel stays silent.
    ErrorMessage(where, "taus must be > 0.", c);
    c->xconst1 = c->xconst2 = c->yconst1 = c->yconst2 = 0.0;
    c->norm = 0.0f;
    return;
  }
  double tau1 = c->tau1, tau2 = c->tau2;
  c->xconst1 = tau1 * (1.0 - std::exp(-dt / tau1));
  c->xconst2 = std::exp(-dt / tau1);
  c->yconst1 = tau2 * (1.0 - std::exp(-dt / tau2));
  c->yconst2 = std::exp(-dt / tau2);
  if (c->tau1 == c->tau2) {
    c->norm = static_cast<float>(c->gmax * kE / c->tau1);
  } else {
    float ratio = c->tau1 / c->tau2;
    float product = c->tau1 * c->tau2;
    float difference = c->tau1 - c->tau2;
    float tpeak = static_cast<float>(product * std::log(ratio) / difference);
    float scaled = c->gmax * difference;
    c->norm = static_cast<float>(scaled / (product * (std::exp(-tpeak / tau1) - std::exp(-tpeak / tau2))));
  }
  if (normalize && c->normalize_weights && c->nsynapses > 0)
    c->norm = c->norm / static_cast<float>(c->nsynapses);
}

namespace {

void Recalc(Synchan_type* c) { DualExpConstants(c, "Synchan", true); }

// ---- PROCESS and HPROCESS -------------------------------------------------------------------

// Delivers every event due now, each adding weight/dt to activation.
inline SynapticEvent* DeliverDue(Synchan_type* c, double dt) {
  return DeliverDueEvents(c, [c, dt](int i) {
    c->activation = static_cast<float>(c->activation + SynapseAt(c, i)->weight / dt);
  });
}

// One step, with the inputs other than spikes read by inputs(dt), which
// returns the membrane potential.
template <class Inputs>
[[gnu::always_inline]] inline void Step(Synchan_type* c, Inputs&& inputs) {
  double dt = ClockDt(c);
  if (SynapticEvent* head = DeliverDue(c, dt)) head->steps -= 1;

  double Vm = inputs(dt);
  // Y here takes the X of this step.
  c->X = c->activation * c->xconst1 + c->X * c->xconst2;
  c->Y = c->X * c->yconst1 + c->Y * c->yconst2;
  c->Gk = c->norm * c->Y;
  c->Ik = (c->Ek - Vm) * c->Gk;
}

void Process(Synchan_type* c) {
  Step(c, [c](double dt) { return ReadSynchanInputs(c, dt, [](Msg*) {}); });
}

// A channel's digest of its inputs other than spikes (see
// the step record's plan): the count of field addresses and the addresses,
// then the count of inputs and one tag per input, in chain order, each
// input a VOLTAGE or an ACTIVATION message reading a plain field.
constexpr unsigned long kPlanVoltage = 0;
constexpr unsigned long kPlanActivation = 1;
constexpr unsigned long kPlanFloat = 1ul << 8;  // the address holds a float, not a double

inline double PlanValue(unsigned long address, unsigned long tag) {
  return tag & kPlanFloat ? *reinterpret_cast<const float*>(address) : *reinterpret_cast<const double*>(address);
}

void HProcess(Synchan_type* c) {
  double dt = ClockDt(c);
  // The solver has been counting down, not the channel.
  if (c->PendingSynapticEvents) c->PendingSynapticEvents->steps = 0;
  c->activation = 0.0f;
  if (DeliverDue(c, dt)) c->time_last_event = simulation_time;
}

// ---- EVENT ----------------------------------------------------------------------------------

// Steps from now until a spike of `delay` (s) sent at `spike_time` is due.
inline unsigned int DueCount(double delay, double spike_time, double dt) {
  double d = (delay - (simulation_time - spike_time)) / dt + kDueOffset;
  // A negative delay (warned about at RESET) is delivered at the next step
  // instead of wrapping round to some 4e9 steps; a huge one waits "forever".
  if (!(d >= 0.0)) return 0;
  if (d >= 4294967295.0) return 4294967295u;
  return static_cast<unsigned int>(d);
}

}  // namespace

int QueueSpikeEvent(Synchan_type* c, Action* action, bool solver_aware) {
  const Msg* m = static_cast<const Msg*>(action->data);
  if (!m) return 1;
  // A spike carries its time behind argv with no words (CallEventAction);
  // an EVENT sent with words (the call command) is taken as sent now.
  double spike_time = action->argv && action->argc == 0 ? *reinterpret_cast<const double*>(action->argv)
                                                         : simulation_time;
  double dt = ClockDt(c);
  int ok = 1;
  ForEachSynapseOf(c, m, [&](int i) {
    if (!ok) return;
    unsigned int due = DueCount(SynapseAt(c, i)->delay, spike_time, dt);
    SynapticEvent* node = TakeFreeSynapticEvent(c);
    if (!node) {
      ok = 0;
      return;
    }
    node->synapse_index = static_cast<unsigned short>(i);
    if (!solver_aware) {
      InsertSynapticEvent(c, node, due);
      return;
    }
    bool solved = IsHsolved(c);
    if (solved && c->PendingSynapticEvents) {
      // Bring the head up to date with the steps the solver has counted
      // since it last changed; rounded, since the times are sums of steps.
      double elapsed = std::floor((simulation_time - c->time_last_event) / dt + 0.5);
      SynapticEvent* head = c->PendingSynapticEvents;
      head->steps = elapsed >= head->steps ? 0u : head->steps - static_cast<unsigned int>(elapsed);
    }
    if (InsertSynapticEvent(c, node, due) && solved)
      h_eventaction(c, c->hsolve, c->solve_index, static_cast<int>(due));
    c->time_last_event = simulation_time;
  });
  return ok;
}

// ---- synapse records ------------------------------------------------------------------------

int SynapseAdd(Synchan_type* c, Msg* m, const char* where) {
  if (c->nsynapses >= MAX_SYNAPSES) {
    ErrorMessage(where, "too many SPIKE messages (at most 32767): no synapse made for the new one", c);
    return 0;
  }
  int n = c->nsynapses + 1;
  size_t size = c->synapse_size;
  size_t bytes = size * static_cast<size_t>(n);
  // The old address is kept as a number: once the array has moved it only
  // tells which message slots pointed into it.
  uintptr_t old_address = reinterpret_cast<uintptr_t>(c->synapse);
  char* grown = static_cast<char*>(std::realloc(c->synapse, bytes));
  if (!grown) {
    ErrorMessage(where, "out of memory for the synapse array of", c);
    return 0;
  }
  c->synapse = reinterpret_cast<Synapse_type*>(grown);
  if (old_address && reinterpret_cast<uintptr_t>(grown) != old_address && c->nmsgout > 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
    RemapMsgData(c, reinterpret_cast<const void*>(old_address), bytes - size, grown);
#pragma GCC diagnostic pop
  }
  std::memset(grown + bytes - size, 0, size);
  Synapse_type* s = reinterpret_cast<Synapse_type*>(grown + bytes - size);
  s->mi = m;
  s->weight = 1.0f;
  s->delay = 0.0f;
  c->nsynapses = static_cast<short>(n);
  m->dst_index = n - 1;
  return 1;
}

int SynapseFind(Synchan_type* c, const Msg* m) {
  int found = -1;
  ForEachSynapseOf(c, m, [&](int i) {
    if (found < 0) found = i;
  });
  return found;
}

int SynapseRemove(Synchan_type* c, Msg* m) {
  size_t size = c->synapse_size;
  if (c->nsynapses == 1) {
    c->nsynapses = 0;
    DeleteMsgReferringToData(c, c->synapse, size);
    FreeSynapticEventLists(c);
    return 1;
  }
  int r = SynapseFind(c, m);
  if (r < 0) return 0;
  int n = c->nsynapses;
  char* removed = reinterpret_cast<char*>(SynapseAt(c, r));
  DeleteMsgReferringToData(c, removed, size);
  size_t later = static_cast<size_t>(n - r - 1);
  if (later > 0) {
    RemapMsgData(c, removed + size, later * size, removed);
    std::memmove(removed, removed + size, later * size);
  }
  c->nsynapses = static_cast<short>(n - 1);
  // The later records moved down by one; their messages (alive: each is
  // still in the incoming chain) follow.
  for (int i = r; i < n - 1; ++i) {
    Msg* later_msg = SynapseAt(c, i)->mi;
    if (later_msg && later_msg->dst_index == i + 1) later_msg->dst_index = i;
  }
  DropSynapseEvents(c, r);
  return 1;
}

void SynapseReindex(Synchan_type* c) {
  int i = 0;
  for (Msg* m : MsgsIn(c)) {
    if (m->type != SPIKE) continue;
    if (i >= c->nsynapses) break;
    SynapseAt(c, i)->mi = m;
    m->dst_index = i;
    ++i;
  }
}

void SynapsesRelease(Synchan_type* c) {
  FreeSynapticEventLists(c);
  std::free(c->synapse);
  c->synapse = nullptr;
  c->nsynapses = 0;
}

namespace {

// ---- RESET and CHECK -------------------------------------------------------------------

}  // namespace

void WarnNegativeDelays(Synchan_type* c, const char* where) {
  for (int i = 0; i < c->nsynapses; ++i) {
    if (SynapseAt(c, i)->delay < 0.0f) {
      ReportWarning("%s : synapse %d of '%s' has a negative delay; its spikes are delivered at the next step\n",
                    where, i, Pathname(c));
      return;
    }
  }
}

namespace {

int Reset(Synchan_type* c) {
  c->activation = 0.0f;
  c->Gk = 0.0;
  c->X = 0.0;
  c->Y = 0.0;
  WarnNegativeDelays(c, "Synchan");
  if (!SizeSynapticEventPool(c)) return 0;
  Recalc(c);
  return 1;
}

void Check(Synchan_type* c) {
  int voltages = 0;
  for (Msg* m : MsgsIn(c))
    if (m->type == SYNCHAN_VOLTAGE) ++voltages;
  if (voltages == 0) ErrorMessage("Synchan", "No membrane potential.", c);
  if (voltages > 1) ErrorMessage("Synchan", "Too many VOLTAGE messages.", c);
  if (c->tau1 <= 0.0f || c->tau2 <= 0.0f) ErrorMessage("Synchan", "taus must be > 0.", c);
  if (c->gmax < 0.0f) ErrorMessage("Synchan", "gmax must be >= 0.", c);
  if (c->frequency < 0.0f) ErrorMessage("Synchan", "frequency must be >= 0.", c);
  if (c->nodes_per_synapse <= 0.0f) ErrorMessage("Synchan", "nodes_per_synapse must be > 0.", c);
}

// ---- SAVE2 and RESTORE2 -----------------------------------------------------------------------

void Save2(Synchan_type* c, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  int32_t n = 2 * c->pending_events + 4;
  std::fwrite(&n, sizeof n, 1, f);
  double state[3] = {c->Gk, c->X, c->Y};
  std::fwrite(state, sizeof(double), 3, f);
  SaveSynapticEvents(c, f);
}

int Restore2(Synchan_type* c, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t n = 0;
  if (!f || std::fread(&n, sizeof n, 1, f) != 1) {
    ErrorMessage("Synchan", "Invalid savedata length", c);
    return 0;
  }
  if (n <= 3) {
    ErrorMessage("Synchan", "Invalid savedata length", c);
    return n;
  }
  double state[3];
  size_t got = std::fread(state, sizeof(double), 3, f);
  if (got < 3) {
    ErrorMessage("Synchan", "Invalid savedata", c);
    return n - static_cast<int>(got);
  }
  c->Gk = state[0];
  c->X = state[1];
  c->Y = state[2];
  int remaining = n - 3;
  return RestoreSynapticEvents(c, &remaining, f) ? 0 : remaining;
}

// ---- the SET and SHOW guards ----------------------------------------------------------------

// The index text of a field "synapse[...]...": 1 when the field names the
// synapse array, with *text the bracketed text and *ok 0 for an empty or
// unclosed index.
bool SynapseIndexText(const char* field, std::string* text, bool* ok) {
  if (std::strncmp(field, "synapse[", 8) != 0) return false;
  const char* close = std::strchr(field + 8, ']');
  *ok = close && close != field + 8;
  if (*ok) text->assign(field + 8, close);
  return true;
}

bool AllDigits(const std::string& s) {
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The index as a number, or -1 when it does not fit an int.
long ParseIndex(const std::string& s) {
  long v = 0;
  for (char ch : s) {
    v = v * 10 + (ch - '0');
    if (v > 2147483647L) return -1;
  }
  return v;
}

}  // namespace

// ---- public entry points ----------------------------------------------------------------------

void h_eventaction(Element* channel, Element* solver, int solve_index, int due) {
  if (!solver) return;
  int count = due;
  Action action{};
  action.name = const_cast<char*>("HSEVENT");
  action.type = HSEVENT;
  action.data = channel;
  action.argc = solve_index;
  action.argv = reinterpret_cast<char**>(&count);
  CallActionFunc(solver, &action);
}

int Synchan_SET(const char* object, Element* element, Action* action) {
  Synchan_type* c = static_cast<Synchan_type*>(element);
  if (!CheckClass(element, ClassID("synchannel"))) {
    ReportError("%s object %s: SET: synchan is not a synchan or derived object!\n", object, Pathname(element));
    return 1;
  }
  if (action->argc != 2 || !action->argv || !action->argv[0] || !action->argv[1]) return 0;
  const char* field = action->argv[0];
  if (std::strcmp(field, "nodes_per_synapse") == 0) {
    // A pool of zero or fewer nodes per synapse cannot be allocated.
    if (!(Atof(action->argv[1]) > 0.0f)) {
      ErrorMessage("Synchan", "nodes_per_synapse must be > 0.", element);
      return 1;
    }
    return 0;
  }
  std::string text;
  bool ok;
  if (!SynapseIndexText(field, &text, &ok)) return 0;
  if (!ok) {
    ReportError("%s object %s: SET: invalid field: %s\n", object, Pathname(element), field);
    return 1;
  }
  if (!AllDigits(text)) {
    ReportError("%s object %s: SET: invalid synapse index: %s\n\tsynapse index must be a positive integer!\n", object,
                Pathname(element), text.c_str());
    return 1;
  }
  long index = ParseIndex(text);
  if (index >= 0 && index < c->nsynapses) return 0;
  ReportError("%s object %s: SET: synapse index %ld is out of range\n\t(maximum synapse index = %d for this synchan)\n",
              object, Pathname(element), index, c->nsynapses - 1);
  return 1;
}

int Synchan_SHOW(const char* object, Element* element, Action* action) {
  Synchan_type* c = static_cast<Synchan_type*>(element);
  const char* field = static_cast<const char*>(action->data);
  if (!field) return 0;
  std::string text;
  bool ok;
  if (!SynapseIndexText(field, &text, &ok)) return 0;
  if (!ok) {
    ReportError("%s object %s: SHOW: invalid field %s\n", object, Pathname(element), field);
  } else if (!AllDigits(text)) {
    ReportError("%s object %s: SHOW: invalid synapse index: %s\n", object, Pathname(element), text.c_str());
  } else {
    long index = ParseIndex(text);
    if (index >= 0 && index < c->nsynapses) return 0;
    ReportError("%s object %s: SHOW: synapse index %s is out of range (maximum synapse index = %d)\n", object,
                Pathname(element), text.c_str(), c->nsynapses - 1);
  }
  action->passback = const_cast<char*>("error");
  return 1;
}

int Synchan(Element* element, Action* action) {
  Synchan_type* c = static_cast<Synchan_type*>(element);
  if (debug + DEBUG_Synchan > 1) ActionHeader("Synchan", element, action);
  switch (action->type) {
    case CREATE:
      c->synapse = nullptr;
      c->synapse_size = static_cast<unsigned short>(sizeof(Synapse_type));
      return 1;
    case INIT:
      c->activation = 0.0f;
      return 1;
    case PROCESS:
      Process(c);
      return 1;
    case HPROCESS:
      HProcess(c);
      return 1;
    case RESET:
      return Reset(c);
    case CHECK:
      Check(c);
      return 1;
    case RECALC:
      Recalc(c);
      return 1;
    case SAVE2:
      Save2(c, action);
      return 1;
    case RESTORE2:
      return Restore2(c, action);
    case EVENT:
      return QueueSpikeEvent(c, action, true);
    case DELETE:
      SynapsesRelease(c);
      return 1;
    default:
      return SynapseRecordAction(c, action, "Synchan", "synchan");
  }
}

// Random and modulating inputs, and slots with read functions of their own,
// leave the channel without a digest; messages its step ignores are left out.
int SynchanPlan(const Element* element, unsigned long* words, int room) {
  Synchan_type* c = static_cast<Synchan_type*>(const_cast<Element*>(element));
  // First the inputs are counted, then, when there is room, written.
  int n = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && 2 + 2 * n > room) return 2 + 2 * n;
    int k = 0;
    bool plain = true;
    ForEachOtherInput(c, c->nsynapses, [&](Msg* m) {
      if (!plain) return;
      if (m->type != SYNCHAN_VOLTAGE && m->type != SYNCHAN_ACTIVATION) {
        plain = m->type != SYNCHAN_RAND_ACTIVATION && m->type != SYNCHAN_MOD;
        return;
      }
      if (!HasSlots(m, 1)) return;
      const Slot* s = MSGSLOT(m);
      if ((m->flags & MSG_ROUTED) || (s->func != DoubleMessageData && s->func != FloatMessageData)) {
        plain = false;
        return;
      }
      if (pass == 1) {
        words[1 + k] = reinterpret_cast<unsigned long>(s->data);
        words[2 + n + k] = (m->type == SYNCHAN_VOLTAGE ? kPlanVoltage : kPlanActivation) |
                           (s->func == FloatMessageData ? kPlanFloat : 0);
      }
      ++k;
    });
    if (!plain) return 0;
    n = k;
  }
  words[0] = static_cast<unsigned long>(n);
  words[1 + n] = static_cast<unsigned long>(n);
  return 2 + 2 * n;
}

// Process from the digest: the same reads in the same order.
int SynchanPlannedStep(Element* element, const unsigned long* plan) {
  Synchan_type* c = static_cast<Synchan_type*>(element);
  Step(c, [c, plan](double dt) {
    double Vm = 0.0;
    const unsigned long n = plan[0];
    const unsigned long* tags = plan + 2 + n;
    for (unsigned long k = 0; k < n; ++k) {
      const double v = PlanValue(plan[1 + k], tags[k]);
      if ((tags[k] & 0xff) == kPlanVoltage)
        Vm = v;
      else
        c->activation = static_cast<float>(c->activation + v);
    }
    AddSpontaneousActivation(c, dt);
    return Vm;
  });
  return 1;
}

// The step of the simulation loop, and what it asks for ahead of it: the
// head of the pending list and, once that is at hand, the synapse record of
// an event due now, whose weight the step adds.
int SynchanProcess(Element* element) {
  Process(static_cast<Synchan_type*>(element));
  return 1;
}

int SynchanInit(Element* element) {
  static_cast<Synchan_type*>(element)->activation = 0.0f;
  return 1;
}

void SynchanInitBatch(Element* const* elements, int n) {
  for (int i = 0; i < n; ++i) static_cast<Synchan_type*>(elements[i])->activation = 0.0f;
}

void SynchanAskAhead(const Element* element, int stage) {
  const Synchan_type* c = static_cast<const Synchan_type*>(element);
  // The count of pending events comes with the record's first lines, the
  // head's address often a line later: a channel with nothing pending, as
  // most are at any step, asks for nothing and does not wait for that line.
  if (c->pending_events == 0) return;
  const SynapticEvent* head = c->PendingSynapticEvents;
  if (!head) return;
  if (stage == 0) {
    __builtin_prefetch(head);
    return;
  }
  if (head->steps == 0 && c->synapse)
    __builtin_prefetch(reinterpret_cast<const char*>(c->synapse) +
                       static_cast<size_t>(head->synapse_index) * c->synapse_size);
}

int SynapseRecordAction(Synchan_type* c, Action* action, const char* where, const char* object) {
  switch (action->type) {
    case ADDMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (m && m->type == SPIKE) return SynapseAdd(c, m, where);
      return 1;
    }
    case DELETEMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (!m || m->type != SPIKE || !c->synapse) return 1;
      if (SynapseRemove(c, m)) return 1;
      ErrorMessage(where, "Could not find SPIKE message to delete.", c);
      return 0;
    }
    case RESETBUFFER:
      return ResizeSynapticEventPool(c);
    case COPY:
      if (c->synapse) {
        ReportError(
            "%s: COPY: cannot copy synchans with SPIKE messages in current implementation.\n"
            "           Please add SPIKE messages after copying synchan objects, not before!\n",
            object);
        return 0;
      }
      return 1;
    case SET:
      return Synchan_SET(object, c, action);
    case SHOW:
      return Synchan_SHOW(object, c, action);
    default:
      return 1;
  }
}

void ResetSynchanBuffers(int /*argc*/, char** /*argv*/) {
  int synchannel = ClassID("synchannel");
  ElementStack* stack = NewPutElementStack(RootElement());
  if (!stack) return;
  // Collect first: RESETBUFFER must not disturb the walk.
  std::vector<Element*> channels;
  while (Element* e = NewFastNextElement(TRAVERSE_SKIP_BLOCKED, stack))
    if (CheckClass(e, synchannel) && !IsHsolved(e)) channels.push_back(e);
  NewFreeElementStack(stack);
  Action action{};
  action.name = const_cast<char*>("RESETBUFFER");
  action.type = RESETBUFFER;
  for (Element* e : channels) CallActionFunc(e, &action);
}

// Bound of the synapse array behind Synchan_type.synapse for indexed field
// access: its records beyond nsynapses do not exist.
long SynapseArrayExtent(const char* owner, const FieldInfo* info, const void* /*pointer*/) {
  if (!info || !info->name) return -1;
  const char* n = info->name;
  if (std::strcmp(n, "Synchan_type.synapse") != 0 && std::strcmp(n, "HebbSynchan_type.synapse") != 0 &&
      std::strcmp(n, "fac_synchan_type.synapse") != 0)
    return -1;
  return reinterpret_cast<const Synchan_type*>(owner)->nsynapses;
}

Synapse_type* SynapseAt(Synchan_type* c, int i) {
  return reinterpret_cast<Synapse_type*>(reinterpret_cast<char*>(c->synapse) +
                                         static_cast<size_t>(i) * c->synapse_size);
}
