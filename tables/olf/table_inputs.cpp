// The inputs that the two-dimensional channel and the tabulated current
// read from their messages.
#include "kernel/library.h"
#include "tables/olf/olf_internal.h"

// Gathers the voltage, concentrations and conductance that table lookups need from an element's
// messages, and counts those messages by kind. Reading starts from the caller's voltage and
// conductance; later messages replace earlier values, except that ADD_GBAR amounts add up. Ek is
// written through the pointer, if one is given.
TableInputs ReadTableInputs(Element* e, float gbar, float surface, double V0, float* ek) {
  TableInputs in;
  in.V = V0;
  in.g = gbar;
  Msg* m = e->msgin;
  for (unsigned int n = e->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case TABCHAN_VOLTAGE:
        if (HasSlots(m, 1)) in.V = SlotValue(m, 0);
        break;
      case TABCHAN_CONCEN:
        if (HasSlots(m, 1)) in.C1 = SlotValue(m, 0);
        break;
      case TABCHAN_CONCEN2:
        if (HasSlots(m, 1)) in.C2 = SlotValue(m, 0);
        break;
      case TABCHAN_DOMAINCONC:
        if (HasSlots(m, 2)) in.C1 = SlotValue(m, 0) * SlotValue(m, 1) / surface;
        break;
      case TABCHAN_EK:
        if (ek && HasSlots(m, 1)) *ek = static_cast<float>(SlotValue(m, 0));
        break;
      case TABCHAN_ADD_GBAR:
        if (HasSlots(m, 1)) in.g += SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
  return in;
}

// Also reports a surface that is not positive when a DOMAINCONC message exists, since
// ReadTableInputs divides by it; counting goes on regardless.
TableMsgCounts CountTableMsgs(Element* e, float surface, const char* who) {
  TableMsgCounts n;
  for (Msg* m : MsgsIn(e)) {
    if (m->type == TABCHAN_DOMAINCONC && surface <= 0.0f) ErrorMessage(who, "surface field not set.", e);
    if (m->type == TABCHAN_VOLTAGE) ++n.voltage;
    // Both kinds supply C1, so they share a count.
    if (m->type == TABCHAN_CONCEN || m->type == TABCHAN_DOMAINCONC) ++n.concen1;
    if (m->type == TABCHAN_CONCEN2) ++n.concen2;
  }
  return n;
}
