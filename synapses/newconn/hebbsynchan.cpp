// The Hebbian synaptic channel: a synchan whose weights follow a
// soft-bounded rule. Each synapse keeps a two-stage trace of its own spikes
// (peak 1 after one spike), the channel a smoothed postsynaptic potential
// avg_Vm (V); a weight rises when both are above their upper thresholds and
// falls when one is above and the other below.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"
#include "synapses/newconn/synchan_step.h"

// Runs a synaptic channel that learns from its own activity. PROCESS delivers due spikes, advances
// the conductance, updates the presynaptic traces and the averaged potential, and lastly lets
// ChangeWeights combine them, so the rule works with values of the current step. Recalc supplies
// the decay constants that these updates use, and has to run again after a time constant or the
// clock changes. Weights, traces and pending events travel through Save2 and Restore2, which must
// keep the same order.
int DEBUG_HebbSynchan = 0;

namespace {

constexpr double kE = 2.718281828459045;
constexpr int WEIGHT_CHANGE_MOD = 4;
constexpr const char* kWhere = "HebbSynchan";

inline double ClockDt(const Element* e) { return clock_value[e->flags & ELEMENT_CLOCK_MASK]; }
inline Synchan_type* Shared(HebbSynchan_type* h) { return reinterpret_cast<Synchan_type*>(h); }

void Recalc(HebbSynchan_type* h) {
  DualExpConstants(Shared(h), kWhere, false);
  double dt = ClockDt(h);
  if (!(h->pre_tau1 > 0.0f) || !(h->pre_tau2 > 0.0f)) {
    // A zero trace time constant leaves no trace rather than a NaN one.
    h->pre_xconst = h->pre_yconst1 = h->pre_yconst2 = 0.0;
    h->pre_norm = 0.0f;
  } else {
    double t1 = h->pre_tau1, t2 = h->pre_tau2;
    h->pre_xconst = std::exp(-dt / t1);
    h->pre_yconst1 = std::exp(-dt / t2);
    // Equal time constants need their own formula, since k would be 0 and the general one would
    // divide by it. The trace then follows t * exp(-t / t1), whose peak t1 / e is scaled to 1 by e
    // / t1.
    if (h->pre_tau1 == h->pre_tau2) {
      h->pre_yconst2 = std::exp(-dt / t2) * dt;
      h->pre_norm = static_cast<float>(kE / t1);
    } else {
      double k = 1.0 / t1 - 1.0 / t2;
      // This is the exact share that a decaying X feeds into Y over one step, so the trace between
      // spikes does not depend on the step size.
      h->pre_yconst2 = std::exp(-dt / t2) * (1.0 - std::exp(-k * dt)) / k;
      // t is the time of the peak. For t1 = 2 and t2 = 1 it is 2 ln 2, about 1.386, where the
      // exponentials are 0.5 and 0.25, and the norm becomes 1 / (2 * 0.25) = 2.
      double t = t1 * t2 * std::log(t1 / t2) / (t1 - t2);
      h->pre_norm = static_cast<float>((t1 - t2) / (t1 * t2 * (std::exp(-t / t1) - std::exp(-t / t2))));
    }
  }
  // A zero post_tau gives a factor of 0, so avg_Vm then equals the present potential.
  h->post_const = h->post_tau == 0.0f ? 0.0 : std::exp(-dt / h->post_tau);
}

// The weight change of one step; r already carries the modulation.
void ChangeWeights(HebbSynchan_type* h, float r, double dt) {
  float q;
  // q is the signed distance past the nearer threshold in units of post_scale: an average of -0.03
  // with an upper threshold of -0.04 and a scale of 0.01 gives about 1. Between the thresholds it
  // is 0 and no weight changes.
  if (h->avg_Vm > h->post_thresh_hi) q = (h->avg_Vm - h->post_thresh_hi) / h->post_scale;
  else if (h->avg_Vm < h->post_thresh_lo) q = (h->avg_Vm - h->post_thresh_lo) / h->post_scale;
  else q = 0.0f;
  if (q == 0.0f) return;
  float range = h->max_weight - h->min_weight;
  // One step may move a weight by at most a tenth of the allowed range.
  float bound = range / 10.0f;
  for (int i = 0; i < h->nsynapses; ++i) {
    HebbSynapse_type* s = &h->synapse[i];
    float p;
    if (s->pre_activity > h->pre_thresh_hi) p = s->pre_activity - h->pre_thresh_hi;
    else if (s->pre_activity < h->pre_thresh_lo) p = s->pre_activity - h->pre_thresh_lo;
    else continue;
    // When both sides are below their thresholds the product would be positive and raise the
    // weight, so that case is left out.
    if (p == 0.0f || (p < 0.0f && q < 0.0f)) continue;
    float pq = p * q;
    float delta = static_cast<float>(r * dt * pq);
    if (std::fabs(delta) > bound) delta = delta > 0.0f ? bound : -bound;
    // Soft bounds: the step shrinks as the weight nears the bound it moves to.
    double f = range != 0.0f ? (s->weight - h->min_weight) / static_cast<double>(range) : 0.0;
    double side = delta < 0.0f ? f : 1.0 - f;
    // A weight outside its limits can make side negative; the root is then avoided, and the clamps
    // below bring the weight back into range.
    double soft = side > 0.0 ? std::sqrt(side) : 0.0;
    float w = static_cast<float>(s->weight + delta * soft);
    if (w < h->min_weight) w = h->min_weight;
    if (w > h->max_weight) w = h->max_weight;
    s->weight = w;
  }
}

void Process(HebbSynchan_type* h) {
  double dt = ClockDt(h);
  SynapticEvent* head = DeliverDueEvents(h, [h, dt](int i) {
    HebbSynapse_type* s = &h->synapse[i];
    // Delivery just sets a flag, and the trace update below picks it up. Several spikes on one
    // synapse in the same step each add to activation but count once in the trace.
    s->spike_flags |= 1;
    h->activation = static_cast<float>(h->activation + s->weight / dt);
  });
  if (head) head->steps -= 1;

  bool weight_modulated = false;
  double weight_modulation = 1.0;
  double Vm = ReadSynchanInputs(h, dt, [&](Msg* m) {
    if (m->type == WEIGHT_CHANGE_MOD && HasSlots(m, 1)) {
      // Several modulation messages multiply: 0.5 and 3 give 1.5. Without one the rate is used
      // unchanged.
      weight_modulation = weight_modulated ? weight_modulation * SlotValue(m, 0) : SlotValue(m, 0);
      weight_modulated = true;
    }
  });
  AdvanceDualExp(h, Vm);

  for (int i = 0; i < h->nsynapses; ++i) {
    HebbSynapse_type* s = &h->synapse[i];
    double x = s->X * h->pre_xconst;
    if (s->spike_flags & 1) {
      x += 1.0;
      // The flag must be cleared here, or the same spike would feed the trace again in the next
      // step.
      s->spike_flags &= static_cast<unsigned short>(~1u);
    }
    // Y is fed from the old X, which is why the new value waits in x until this line is done. A
    // new spike therefore reaches Y one step later.
    double y = s->Y * h->pre_yconst1 + s->X * h->pre_yconst2;
    s->X = x;
    s->Y = y;
    s->pre_activity = static_cast<float>(y * h->pre_norm);
  }
  // With post_const 0.9 an average of -0.07 and a potential of 0 give -0.063.
  h->avg_Vm = static_cast<float>((1.0 - h->post_const) * Vm + h->post_const * h->avg_Vm);
  // Traces and average are kept up to date even with learning off, so switching it on starts from
  // current values.
  if (!h->change_weights) return;
  float r = h->weight_change_rate;
  if (weight_modulated) r = static_cast<float>(r * weight_modulation);
  ChangeWeights(h, r, dt);
}

int Reset(HebbSynchan_type* h) {
  h->activation = 0.0f;
  h->Gk = 0.0;
  h->X = 0.0;
  h->Y = 0.0;
  WarnNegativeDelays(Shared(h), kWhere);
  if (!SizeSynapticEventPool(Shared(h))) return 0;
  for (int i = 0; i < h->nsynapses; ++i) {
    h->synapse[i].X = 0.0;
    h->synapse[i].Y = 0.0;
    h->synapse[i].pre_activity = 0.0f;
  }
  // Averaging starts where the compartment starts.
  Element* source = nullptr;
  for (Msg* m : MsgsIn(h))
    if (m->type == SYNCHAN_VOLTAGE) source = m->src;
  if (source) {
    // avg_Vm keeps its old value if there is no VOLTAGE message or its source has no initVm field.
    if (const char* v = ElmFieldValue(source, "initVm")) h->avg_Vm = Atof(v);
  }
  Recalc(h);
  return 1;
}

void Check(HebbSynchan_type* h) {
  int voltages = 0;
  for (Msg* m : MsgsIn(h))
    if (m->type == SYNCHAN_VOLTAGE) ++voltages;
  // The tests are independent of each other, so one CHECK can report several problems for the same
  // element.
  if (voltages == 0) ErrorMessage(kWhere, "No membrane potential.", h);
  if (voltages > 1) ErrorMessage(kWhere, "Too many VOLTAGE messages.", h);
  if (h->tau1 < 0.0f || h->tau2 < 0.0f) ErrorMessage(kWhere, "taus must be >= 0.", h);
  if (h->gmax < 0.0f) ErrorMessage(kWhere, "gmax must be >= 0.", h);
  if (h->frequency < 0.0f) ErrorMessage(kWhere, "frequency must be >= 0.", h);
  if (h->nodes_per_synapse <= 0.0f) ErrorMessage(kWhere, "nodes_per_synapse must be > 0.", h);
  if (h->pre_tau1 < 0.0f || h->pre_tau2 < 0.0f) ErrorMessage(kWhere, "pre_taus must be >= 0.", h);
  if (h->pre_thresh_lo > h->pre_thresh_hi) ErrorMessage(kWhere, "pre_thresh_lo must be <= pre_thresh_hi.", h);
  if (h->post_tau < 0.0f) ErrorMessage(kWhere, "post_tau must be >= 0.", h);
  if (h->post_thresh_lo > h->post_thresh_hi) ErrorMessage(kWhere, "post_thresh_lo must be <= post_thresh_hi.", h);
  if (h->post_scale < 0.0f) ErrorMessage(kWhere, "post_scale must be >= 0.", h);
  if (h->min_weight < 0.0f) ErrorMessage(kWhere, "min_weight must be >= 0.", h);
  if (h->max_weight <= 0.0f) ErrorMessage(kWhere, "max_weight must be > 0.", h);
  if (h->max_weight < h->min_weight) ErrorMessage(kWhere, "min_weight must be <= max_weight.", h);
  for (int i = 0; i < h->nsynapses; ++i)
    if (h->synapse[i].weight < h->min_weight || h->synapse[i].weight > h->max_weight)
      ErrorMessage(kWhere, "synaptic weights are not within [min_weight,max_weight] range.", h);
}

void Save2(HebbSynchan_type* h, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  // The last term and the 1 before it are the event queue's part. With 2 synapses and 1 pending
  // event the count is 5 + 8 + 1 + 2 = 16.
  int32_t n = 5 + 4 * h->nsynapses + 1 + 2 * h->pending_events;
  std::fwrite(&n, sizeof n, 1, f);
  std::vector<double> v = {h->Gk, h->X, h->Y, h->avg_Vm, h->nsynapses + 0.5};
  for (int i = 0; i < h->nsynapses; ++i) {
    const HebbSynapse_type& s = h->synapse[i];
    v.insert(v.end(), {s.X, s.Y, s.pre_activity, s.weight});
  }
  std::fwrite(v.data(), sizeof(double), v.size(), f);
  SaveSynapticEvents(Shared(h), f);
}

// Returns the number of doubles left unread, which the caller needs to skip the rest of the
// record, or 0 on success or when no count could be read. The state read before a failure stays in
// the channel.
int Restore2(HebbSynchan_type* h, Action* action) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t n = 0;
  if (!f || std::fread(&n, sizeof n, 1, f) != 1) {
    ErrorMessage(kWhere, "Invalid savedata length", h);
    return 0;
  }
  if (n <= 5) {
    ErrorMessage(kWhere, "Invalid savedata length", h);
    return n;
  }
  double state[4];
  size_t got = std::fread(state, sizeof(double), 4, f);
  if (got < 4) {
    ErrorMessage(kWhere, "Invalid savedata", h);
    return n - static_cast<int>(got);
  }
  h->Gk = state[0];
  h->X = state[1];
  h->Y = state[2];
  h->avg_Vm = static_cast<float>(state[3]);
  int remaining = n - 4;
  double count;
  if (std::fread(&count, sizeof count, 1, f) != 1) {
    ErrorMessage(kWhere, "Invalid savedata", h);
    return remaining;
  }
  remaining -= 1;
  // The negated comparison rejects a NaN count as well, before it is cast to an integer. The saved
  // half is cut off: 2.5 matches 2 synapses.
  if (!(count >= 0.0) || static_cast<long>(count) != h->nsynapses) {
    ErrorMessage(kWhere, "Synapse count in savedata does not match", h);
    return remaining;
  }
  // At least one double must remain for the event queue, so with 2 synapses 8 left is refused and
  // 9 is accepted.
  if (remaining <= 4 * h->nsynapses) {
    ErrorMessage(kWhere, "Invalid savedata", h);
    return remaining;
  }
  std::vector<double> v(static_cast<size_t>(4 * h->nsynapses));
  got = v.empty() ? 0 : std::fread(v.data(), sizeof(double), v.size(), f);
  if (got < v.size()) {
    ErrorMessage(kWhere, "Invalid savedata", h);
    return remaining - static_cast<int>(got);
  }
  remaining -= static_cast<int>(got);
  for (int i = 0; i < h->nsynapses; ++i) {
    HebbSynapse_type& s = h->synapse[i];
    s.X = v[4 * static_cast<size_t>(i)];
    s.Y = v[4 * static_cast<size_t>(i) + 1];
    s.pre_activity = static_cast<float>(v[4 * static_cast<size_t>(i) + 2]);
    s.weight = static_cast<float>(v[4 * static_cast<size_t>(i) + 3]);
  }
  return RestoreSynapticEvents(Shared(h), &remaining, f) ? 0 : remaining;
}

}  // namespace

int HebbSynchan(Element* element, Action* action) {
  HebbSynchan_type* h = static_cast<HebbSynchan_type*>(element);
  if (debug + DEBUG_HebbSynchan > 1) ActionHeader(kWhere, element, action);
  switch (action->type) {
    case CREATE:
      h->synapse = nullptr;
      // The shared synapse code takes the record size from here, as these records are of the
      // Hebbian type.
      h->synapse_size = static_cast<unsigned short>(sizeof(HebbSynapse_type));
      return 1;
    case INIT:
      // Process adds spikes to activation without clearing it first; the clearing is done here and
      // in Reset.
      h->activation = 0.0f;
      return 1;
    case PROCESS:
      Process(h);
      return 1;
    case RESET:
      return Reset(h);
    case RECALC:
      Recalc(h);
      return 1;
    case CHECK:
      Check(h);
      return 1;
    case SAVE2:
      Save2(h, action);
      return 1;
    case RESTORE2:
      return Restore2(h, action);
    case EVENT:
      return QueueSpikeEvent(Shared(h), action, false);
    case DELETE:
      SynapsesRelease(Shared(h));
      return 1;
    default:
      // Actions without a case here, such as those for added and deleted messages, go to the
      // shared synapse code.
      return SynapseRecordAction(Shared(h), action, kWhere, "hebbsynchan");
  }
}
