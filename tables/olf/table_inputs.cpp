// The inputs that the two-dimensional channel and the tabulated current
// read from their messages.
#include "kernel/library.h"
#include "tables/olf/olf_internal.h"

namespace {
enum : int {
  MSG_VOLTAGE = TABCHAN_VOLTAGE,
  MSG_CONCEN = TABCHAN_CONCEN,
  MSG_CONCEN2 = TABCHAN_CONCEN2,
  MSG_DOMAINCONC = TABCHAN_DOMAINCONC,
  MSG_EK = TABCHAN_EK,
  MSG_ADD_GBAR = TABCHAN_ADD_GBAR,
};
}

TableInputs ReadTableInputs(Element* e, float gbar, float surface, double V0, float* ek) {
  TableInputs in;
  in.V = V0;
  in.g = gbar;
  Msg* m = e->msgin;
  for (unsigned int n = e->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case MSG_VOLTAGE:
        if (HasSlots(m, 1)) in.V = SlotValue(m, 0);
        break;
      case MSG_CONCEN:
        if (HasSlots(m, 1)) in.C1 = SlotValue(m, 0);
        break;
      case MSG_CONCEN2:
        if (HasSlots(m, 1)) in.C2 = SlotValue(m, 0);
        break;
      case MSG_DOMAINCONC:
        if (HasSlots(m, 2)) in.C1 = SlotValue(m, 0) * SlotValue(m, 1) / surface;
        break;
      case MSG_EK:
        if (ek && HasSlots(m, 1)) *ek = static_cast<float>(SlotValue(m, 0));
        break;
      case MSG_ADD_GBAR:
        if (HasSlots(m, 1)) in.g += SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
  return in;
}

TableMsgCounts CountTableMsgs(Element* e, float surface, const char* who) {
  TableMsgCounts n;
  for (Msg* m : MsgsIn(e)) {
    if (m->type == MSG_DOMAINCONC && surface <= 0.0f) ErrorMessage(who, "surface field not set.", e);
    if (m->type == MSG_VOLTAGE) ++n.voltage;
    if (m->type == MSG_CONCEN || m->type == MSG_DOMAINCONC) ++n.concen1;
    if (m->type == MSG_CONCEN2) ++n.concen2;
  }
  return n;
}
