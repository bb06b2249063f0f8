// The facilitating synaptic channel: every spike delivered on a synapse
// acts with its weight times (1 + fac)/(1 + depr), optionally capped at
// max_fac, and then raises fac and depr, which decay between spikes with
// fac_tau and depr_tau (s).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"
#include "synapses/newconn/synchan_step.h"

namespace {

// Runs a synaptic channel whose synapses each keep a facilitation and a depression value. EVENT
// queues spikes; PROCESS turns the due ones into activation, advances the conductance through
// AdvanceDualExp, then decays fac and depr. The decay factors come from Recalc, so RESET or RECALC
// must run after a time constant or the clock changes. Adding or removing a SPIKE message adds or
// removes a synapse record, and Save2 and Restore2 must agree on one layout.
constexpr const char* kObject = "facsynchan";

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }
// The shared helpers see this element as a Synchan_type, so the members they use must have the
// same layout in both structs. Synapse records differ in size, which synapse_size tells them.
inline Synchan_type* Shared(fac_synchan_type* c) { return reinterpret_cast<Synchan_type*>(c); }

// "facsynchan object PATH: TEXT", counted as an error.
void Report(fac_synchan_type* c, const char* text) {
  ReportError("%s object %s: %s\n", kObject, Pathname(c), text);
}

void Recalc(fac_synchan_type* c) {
  DualExpConstants(Shared(c), "FacSynchan", false);
  if (!c->fac_depr_on) return;
  double dt = ClockDt(c);
  // This is the factor for one step: dt 0.001 with fac_tau 0.01 gives exp(-0.1), about 0.905. A
  // tau of zero avoids the division and stores 0.
  c->fac_const = c->fac_tau > 0.0f ? static_cast<float>(std::exp(-dt / c->fac_tau)) : 0.0f;
  c->depr_const = c->depr_tau > 0.0f ? static_cast<float>(std::exp(-dt / c->depr_tau)) : 0.0f;
}

int Check(fac_synchan_type* c) {
  int voltages = 0;
  for (Msg* m : MsgsIn(c))
    if (m->type == SYNCHAN_VOLTAGE) ++voltages;
  const char* failure = nullptr;
  // The chain stops at the first rule that fails, so one CHECK reports at most one problem. The
  // facilitation fields are tested just when fac_depr_on is set.
  if (voltages == 0) failure = "CHECK: no membrane potential.";
  else if (voltages > 1) failure = "CHECK: Too many VOLTAGE messages.";
  else if (c->tau1 <= 0.0f || c->tau2 <= 0.0f) failure = "CHECK: taus must be > 0.";
  else if (c->gmax < 0.0f) failure = "CHECK: gmax must be >= 0.";
  else if (c->nodes_per_synapse <= 0.0f) failure = "CHECK: nodes_per_synapse must be > 0.";
  else if (c->fac_depr_on && c->fac_per_spike < 0.0f) failure = "CHECK: fac_per_spike must be >= 0.0.";
  else if (c->fac_depr_on && c->fac_tau < 0.0f) failure = "CHECK: fac_tau must be >= 0.0.";
  else if (c->fac_depr_on && c->depr_per_spike < 0.0f) failure = "CHECK: depr_per_spike must be >= 0.0.";
  else if (c->fac_depr_on && c->depr_tau < 0.0f) failure = "CHECK: depr_tau must be >= 0.0.";
  if (!failure) return 1;
  Report(c, failure);
  return 0;
}

void Process(fac_synchan_type* c) {
  double dt = ClockDt(c);
  c->activation = 0.0f;
  SynapticEvent* head = DeliverDueEvents(c, [c, dt](int i) {
    Fac_Synapse_type* s = &c->synapse[i];
    if (c->fac_depr_on) {
      // The factor from the values before this spike, then its increments.
      double g = (s->fac + 1.0) / (s->depr + 1.0);
      // The default of -1 means no cap. With fac 1 and depr 0 the factor is 2, and a max_fac of
      // 1.5 cuts it to 1.5.
      if (c->max_fac >= 0.0f && c->max_fac < g) g = c->max_fac;
      s->fac += c->fac_per_spike;
      s->depr += c->depr_per_spike;
      // Dividing by dt makes the spike's area over one step equal its weight at any step size: an
      // effective weight of 2 at dt 0.001 adds 2000.
      c->activation = static_cast<float>(c->activation + s->weight * g / dt);
    } else {
      c->activation = static_cast<float>(c->activation + s->weight / dt);
    }
  });
  // Just the event now at the head is counted down, after the due ones have gone; the events
  // behind it keep their step counts.
  if (head) head->steps -= 1;
  double Vm = 0.0;
  ForEachOtherInput(c, c->nsynapses, [&](Msg* m) {
    // Vm stays 0 without a VOLTAGE message, and the last one wins if there are several, which
    // Check reports as an error.
    if (m->type == SYNCHAN_VOLTAGE && HasSlots(m, 1)) Vm = SlotValue(m, 0);
  });
  AdvanceDualExp(c, Vm);
  if (!c->fac_depr_on) return;
  // The decay comes after delivery, so a spike's own increments already shrink once in the step
  // that made them. With a zero fac_tau the values are left undecayed.
  if (c->fac_tau > 0.0f)
    for (int i = 0; i < c->nsynapses; ++i) c->synapse[i].fac *= c->fac_const;
  if (c->depr_tau > 0.0f)
    for (int i = 0; i < c->nsynapses; ++i) c->synapse[i].depr *= c->depr_const;
}

int Reset(fac_synchan_type* c) {
  c->activation = 0.0f;
  c->Gk = 0.0;
  c->X = 0.0;
  c->Y = 0.0;
  WarnNegativeDelays(Shared(c), "FacSynchan");
  // If the pool cannot be sized the reset stops here, before fac, depr and the constants are
  // refreshed.
  if (!SizeSynapticEventPool(Shared(c))) return 0;
  if (c->fac_depr_on)
    for (int i = 0; i < c->nsynapses; ++i) c->synapse[i].fac = c->synapse[i].depr = 0.0f;
  Recalc(c);
  return 1;
}

// The record: a count of the doubles that follow, Gk, X, Y, the pending
// events, then nsynapses + 0.5 and fac, depr of every synapse. The
// facilitation block is counted with the rest (as doubles), so that a
// reader that skips the record by its count stays in step.
void Save2(fac_synchan_type* c, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  // The count leaves itself out. With 2 synapses it is 3 + 1 + 4 = 8 plus the size of the saved
  // events.
  int32_t n = 3 + SaveSizeSynapticEvents(Shared(c)) + 1 + 2 * c->nsynapses;
  std::fwrite(&n, sizeof n, 1, f);
  double state[3] = {c->Gk, c->X, c->Y};
  std::fwrite(state, sizeof(double), 3, f);
  SaveSynapticEvents(Shared(c), f);
  // The added half guards the truncation in Restore2: 3 synapses are saved as 3.5 and read back as
  // 3.
  std::vector<double> v = {c->nsynapses + 0.5};
  for (int i = 0; i < c->nsynapses; ++i) v.insert(v.end(), {c->synapse[i].fac, c->synapse[i].depr});
  std::fwrite(v.data(), sizeof(double), v.size(), f);
}

// Returns how many doubles of the record are still unread, so that the caller can skip them; 0
// means success or that no count could be read.
int Restore2(fac_synchan_type* c, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t n = 0;
  if (!f || std::fread(&n, sizeof n, 1, f) != 1) {
    Report(c, "RESTORE2: invalid savedata length.");
    return 0;
  }
  if (n <= 3) {
    Report(c, "RESTORE2: invalid savedata length.");
    return n;
  }
  double state[3];
  size_t got = std::fread(state, sizeof(double), 3, f);
  if (got < 3) {
    Report(c, "RESTORE2: invalid savedata.");
    return n - static_cast<int>(got);
  }
  c->Gk = state[0];
  c->X = state[1];
  c->Y = state[2];
  // The queue's portion is what lies between the state and the
  // facilitation block: its own count says how long it is.
  long queue_part = static_cast<long>(n) - 3 - 1 - 2L * c->nsynapses;
  int remaining = static_cast<int>(queue_part);
  int tail = n - 3 - remaining;
  if (queue_part < 1 || !RestoreSynapticEvents(Shared(c), &remaining, f)) {
    if (queue_part < 1) Report(c, "RESTORE2: invalid number of synapses.");
    // RestoreSynapticEvents lowers remaining as it reads, so the unread total is its leftover plus
    // the whole facilitation block.
    return queue_part < 1 ? n - 3 : remaining + tail;
  }
  double count;
  if (std::fread(&count, sizeof count, 1, f) != 1 || static_cast<long>(count) != c->nsynapses) {
    Report(c, "RESTORE2: invalid number of synapses.");
    return tail - 1;
  }
  std::vector<double> v(2 * static_cast<size_t>(c->nsynapses));
  // Without synapses there is nothing to read, and the read is skipped.
  got = v.empty() ? 0 : std::fread(v.data(), sizeof(double), v.size(), f);
  if (got < v.size()) {
    Report(c, "RESTORE2: invalid savedata.");
    return tail - 1 - static_cast<int>(got);
  }
  // The values are assigned after the whole block has arrived, so a short read leaves fac and depr
  // of the synapses untouched.
  for (int i = 0; i < c->nsynapses; ++i) {
    c->synapse[i].fac = static_cast<float>(v[2 * static_cast<size_t>(i)]);
    c->synapse[i].depr = static_cast<float>(v[2 * static_cast<size_t>(i) + 1]);
  }
  return 0;
}

}  // namespace

// With zero increments the factor stays at 1 as long as fac and depr are 0, so a new channel acts
// with its plain weights until the parameters are set.
void FacSynchan_initialize_facilitation(fac_synchan_type* c) {
  c->fac_depr_on = 1;
  c->max_fac = -1.0f;
  c->fac_per_spike = c->fac_tau = c->depr_per_spike = c->depr_tau = 0.0f;
}

double FacSynchan_get_effective_weight(fac_synchan_type* c, int index) {
  const Fac_Synapse_type& s = c->synapse[index];
  // This repeats the formula in Process and must change with it. It reads the present state and
  // advances nothing; the index is not checked.
  double g = (s.fac + 1.0) / (s.depr + 1.0);
  if (c->max_fac >= 0.0f && c->max_fac < g) g = c->max_fac;
  return s.weight * g;
}

int FacSynchan(Element* element, Action* action) {
  fac_synchan_type* c = static_cast<fac_synchan_type*>(element);
  switch (action->type) {
    case CREATE:
      c->synapse_size = static_cast<unsigned short>(sizeof(Fac_Synapse_type));
      c->synapse = nullptr;
      c->event_buffer_size = 0;
      c->pending_events = 0;
      c->nodes_per_synapse = 1.0f;
      c->list_alloced = 0;
      c->allocednodes = 0;
      FacSynchan_initialize_facilitation(c);
      return 1;
    case PROCESS:
      Process(c);
      return 1;
    case RESET:
      return Reset(c);
    case CHECK:
      return Check(c);
    case RECALC:
      Recalc(c);
      return 1;
    case SAVE2:
      Save2(c, action);
      return 1;
    case RESTORE2:
      return Restore2(c, action);
    case EVENT:
      return QueueSpikeEvent(Shared(c), action, false);
    case ADDMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (!m || m->type != SPIKE) return 1;
      if (!SynapseAdd(Shared(c), m, "FacSynchan")) return 0;
      // Reindexing follows a successful add, so that the stored indices match the changed array.
      SynapseReindex(Shared(c));
      return 1;
    }
    case DELETEMSGIN: {
      Msg* m = static_cast<Msg*>(action->data);
      if (!m || m->type != SPIKE || !c->synapse) return 1;
      if (SynapseRemove(Shared(c), m)) return 1;
      Report(c, "DELETEMSGIN: Could not find SPIKE message to delete.");
      return 0;
    }
    case MSGINDELETED:
      if (c->synapse) SynapseReindex(Shared(c));
      return 1;
    case RESETBUFFER:
      return ResizeSynapticEventPool(Shared(c));
    case DELETE:
      SynapsesRelease(Shared(c));
      return 1;
    case COPY:
      if (c->synapse) {
        Report(c,
               "COPY:\n\tcannot copy synchan-type objects with SPIKE messages in current implementation.\n"
               "\tPlease add SPIKE messages after copying synchan-type objects, not before!");
        return 0;
      }
      return 1;
    case SET:
      return Synchan_SET(kObject, element, action);
    case SHOW:
      return Synchan_SHOW(kObject, element, action);
    default: {
      ReportError("%s object %s: invalid action %d.\n", kObject, Pathname(c), action->type);
      return 0;
    }
  }
}
