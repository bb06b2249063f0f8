// The spike generator: emits a spike event on every outgoing message in a
// step whose input is at or above the threshold, at most once per
// abs_refract (s).
#include <cstdio>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

int DEBUG_Spikegen = 0;

namespace {

// Whether a step whose input and threshold are these fires. Half a
// simulation step of allowance, so that a refractory period of a whole
// number of steps is not lost to rounding of the times.
[[gnu::always_inline]] inline bool Fires(const Spikegen_type* s, double input, double threshold) {
  const float ready = s->lastevent + s->abs_refract;
  return input >= threshold && simulation_time + 0.5 * clock_value[0] >= ready;
}

// One step with the input and threshold as read(&input, &threshold) leaves
// them.
template <class Inputs>
[[gnu::always_inline]] inline void Step(Spikegen_type* s, Inputs&& read) {
  double threshold = s->thresh;
  double input = threshold - 1.0;  // no input, no spike
  read(&input, &threshold);
  if (Fires(s, input, threshold)) {
    SendSpikeEvents(s);
    s->state = s->output_amp;
    s->lastevent = static_cast<float>(simulation_time);
  } else {
    s->state = 0.0f;
  }
}

// The input and threshold through the messages, the last of each type in
// the chain winning; before each message is read, deliver(m) is called.
template <class Deliver>
[[gnu::always_inline]] inline void ReadMessages(Spikegen_type* s, double* input, double* threshold,
                                                Deliver&& deliver) {
  for (Msg* m : MsgsIn(s)) {
    if (!HasSlots(m, 1)) continue;
    deliver(m);
    if (m->type == SPIKEGEN_INPUT) *input = SlotValue(m, 0);
    else if (m->type == SPIKEGEN_THRESH) *threshold = SlotValue(m, 0);
  }
}

void Process(Spikegen_type* s) {
  Step(s, [s](double* input, double* threshold) {
    ReadMessages(s, input, threshold, [](Msg* m) {
      // A field of a channel that spikes sent earlier in the pass may be
      // waiting for is read once they are delivered.
      if (sends_held && HoldsSpikeQueue(m->src)) DeliverHeldSends();
    });
  });
}

// The digest of a spike generator's messages (see StepPlanFunc): the
// count of field addresses and the addresses, then the count of inputs and
// one tag per input, in chain order; each an INPUT or THRESH message
// reading a plain field.
constexpr unsigned long kPlanThresh = 1;     // else an INPUT
constexpr unsigned long kPlanFloat = 1ul << 8;  // the address holds a float, not a double

}  // namespace

int SpikegenProcess(Element* element) {
  Process(static_cast<Spikegen_type*>(element));
  return 1;
}

// The step threads take a generator's steps while it reads only what no
// spike of the pass changes (no channel that spikes are queued on) and its
// spikes go only to spike queues and logs of spikes, which nothing a
// generator reads depends on: a generator that fires holds its spike, on
// its thread where the run's threads hold spikes, else sent back to the
// main thread after the run, in list order; none of the quiet steps taken
// before it could have seen its spike.
bool SpikegenFitsMessages(const Element* element) {
  Element* e = const_cast<Element*>(element);
  for (Msg* m : MsgsIn(e))
    if ((m->type == SPIKEGEN_INPUT || m->type == SPIKEGEN_THRESH) && HoldsSpikeQueue(m->src)) return false;
  for (Msg* m : MsgsOut(e))
    if (m->type < 0 && !SpikeLeavesReadsAlone(m->dst)) return false;
  return true;
}

// A step that will not fire writes only the generator's state; one that
// fires sends, and is the main thread's. The messages are those a shared
// run allows: plain reads of fields, so this reads what the step (or its
// digest, made from the same messages) will read.
bool SpikegenQuietNow(const Element* element) {
  Spikegen_type* s = static_cast<Spikegen_type*>(const_cast<Element*>(element));
  double threshold = s->thresh;
  double input = threshold - 1.0;
  ReadMessages(s, &input, &threshold, [](Msg*) {});
  return !Fires(s, input, threshold);
}

// A message of another kind than those is left out; a slot with its own
// read function leaves the generator without a digest.
int SpikegenPlan(const Element* element, unsigned long* words, int room) {
  Spikegen_type* s = static_cast<Spikegen_type*>(const_cast<Element*>(element));
  int n = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && 2 + 2 * n > room) return 2 + 2 * n;
    int k = 0;
    for (Msg* m : MsgsIn(s)) {
      if (!HasSlots(m, 1) || (m->type != SPIKEGEN_INPUT && m->type != SPIKEGEN_THRESH)) continue;
      const Slot* slot = MSGSLOT(m);
      // One that reads a spike queue's channel steps by its messages, which
      // see to the events held for it.
      if (HoldsSpikeQueue(m->src)) return 0;
      if ((m->flags & MSG_ROUTED) || (slot->func != DoubleMessageData && slot->func != FloatMessageData)) return 0;
      if (pass == 1) {
        words[1 + k] = reinterpret_cast<unsigned long>(slot->data);
        words[2 + n + k] = (m->type == SPIKEGEN_THRESH ? kPlanThresh : 0) |
                           (slot->func == FloatMessageData ? kPlanFloat : 0);
      }
      ++k;
    }
    n = k;
  }
  words[0] = static_cast<unsigned long>(n);
  words[1 + n] = static_cast<unsigned long>(n);
  return 2 + 2 * n;
}

int SpikegenPlannedStep(Element* element, const unsigned long* plan) {
  Step(static_cast<Spikegen_type*>(element), [plan](double* input, double* threshold) {
    const unsigned long n = plan[0];
    const unsigned long* tags = plan + 2 + n;
    for (unsigned long k = 0; k < n; ++k) {
      const unsigned long address = plan[1 + k];
      const double v = tags[k] & kPlanFloat ? *reinterpret_cast<const float*>(address)
                                            : *reinterpret_cast<const double*>(address);
      *(tags[k] & kPlanThresh ? threshold : input) = v;
    }
  });
  return 1;
}

int Spikegen(Element* element, Action* action) {
  Spikegen_type* s = static_cast<Spikegen_type*>(element);
  if (debug + DEBUG_Spikegen > 1) ActionHeader("Spikegen", element, action);
  switch (action->type) {
    case PROCESS:
      Process(s);
      return 1;
    case RESET:
      s->lastevent = -s->abs_refract;
      return 0;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(s))
        if (m->type == SPIKEGEN_INPUT) input = true;
      if (!input) ErrorMessage("Spikegen", "State input is required.", element);
      return 0;
    }
    case SAVE2: {
      double since = s->lastevent - simulation_time;
      SaveDoubles(action, &since, 1);
      return 0;
    }
    case RESTORE2: {
      double since = 0.0;
      int left = RestoreDoubles(action, &since, 1, "Spikegen", element);
      if (left == 0) s->lastevent = static_cast<float>(static_cast<float>(since) + simulation_time);
      return left;
    }
    default:
      InvalidAction("Spikegen", element, action);
      return 0;
  }
}
