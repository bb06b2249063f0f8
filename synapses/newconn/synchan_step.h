// The per-step pieces the synaptic channels of this library share. They are
// templates over the channel's record type, whose leading fields repeat
// those of Synchan_type (newconn_struct.h checks the offsets), so that each
// channel's PROCESS inlines them and reads its own record type directly.
#pragma once

#include "kernel/library.h"
#include "kernel/random.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

// Takes every event due now off the pending list, back onto the free list,
// calling deliver(index) with the index of its synapse. Returns the first
// event not yet due (its count-down untouched), or nullptr.
template <class Channel, class Deliver>
inline SynapticEvent* DeliverDueEvents(Channel* c, Deliver&& deliver) {
  SynapticEvent* head;
  while ((head = c->PendingSynapticEvents) && head->steps == 0) {
    c->PendingSynapticEvents = head->next;
    head->next = c->FreeSynapticEvents;
    c->FreeSynapticEvents = head;
    c->pending_events -= 1;
    deliver(static_cast<int>(head->synapse_index));
  }
  return head;
}

// The spontaneous activation: one unit event in this step with probability
// frequency dt.
template <class Channel>
inline void AddSpontaneousActivation(Channel* c, double dt) {
  constexpr double kMinFrequency = 1e-8;  // 1/s; below it no random activation is drawn
  if (c->frequency > kMinFrequency) {
    double u = Q_RNG();
    if (c->frequency * dt >= u) c->activation = static_cast<float>(c->activation + 1.0 / dt);
  }
}

// Reads a channel's other inputs for this step: the membrane potential
// (returned, 0 without a VOLTAGE message), direct and random activation,
// the spontaneous activation at `frequency`, and the product of all MOD
// messages, which scales the activation last. A message of any other type
// goes to other(m).
template <class Channel, class Other>
inline double ReadSynchanInputs(Channel* c, double dt, Other&& other) {
  double Vm = 0.0;
  bool modulated = false;
  double modulation = 1.0;
  ForEachOtherInput(c, c->nsynapses, [&](Msg* m) {
    switch (m->type) {
      case SYNCHAN_VOLTAGE:
        if (HasSlots(m, 1)) Vm = SlotValue(m, 0);
        break;
      case SYNCHAN_ACTIVATION:
        if (HasSlots(m, 1)) c->activation = static_cast<float>(c->activation + SlotValue(m, 0));
        break;
      case SYNCHAN_RAND_ACTIVATION:
        if (HasSlots(m, 2)) {
          double u = Q_RNG();
          if (SlotValue(m, 0) * dt >= u) c->activation = static_cast<float>(c->activation + SlotValue(m, 1) / dt);
        }
        break;
      case SYNCHAN_MOD:
        if (HasSlots(m, 1)) {
          modulation = modulated ? modulation * SlotValue(m, 0) : SlotValue(m, 0);
          modulated = true;
        }
        break;
      default:
        other(m);
        break;
    }
  });
  AddSpontaneousActivation(c, dt);
  if (modulated) c->activation = static_cast<float>(c->activation * modulation);
  return Vm;
}

// The dual-exponential step in which Y takes the X of the previous step,
// then Gk and the current Ik at Vm.
template <class Channel>
inline void AdvanceDualExp(Channel* c, double Vm) {
  double X = c->activation * c->xconst1 + c->X * c->xconst2;
  double Y = c->X * c->yconst1 + c->Y * c->yconst2;
  c->X = X;
  c->Y = Y;
  c->Gk = c->norm * c->Y;
  c->Ik = (c->Ek - Vm) * c->Gk;
}

// The actions on the synapse records and the SET/SHOW guards, as synchan
// and hebbsynchan take them: `where` names the channel in error messages,
// `object` its object type. Any other action is taken as done (1).
int SynapseRecordAction(Synchan_type* c, Action* action, const char* where, const char* object);
