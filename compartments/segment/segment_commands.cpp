// Commands of the segment library.
#include <cstring>

#include "compartments/segment/segment.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/msg.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "sys/getopt.h"

// With the channels' present conductances Gk (S) and reversal potentials Ek
// (V), Em is chosen so that the leak current cancels the channel currents at
// the voltage V: (Em - V)/Rm + sum Gk (Ek - V) = 0.
void do_balance_Em(int argc, char** argv) {
  initopt(argc, argv, "path voltage");
  if (Q_getopt(argc, argv) != OPT_DONE) {
    printoptusage(argc, argv);
    return;
  }
  ElementList* list = WildcardGetElement(optargv[1], 0);
  float V = Atof(optargv[2]);
  for (int i = 0; list && i < list->count; ++i) {
    Element* e = list->elements[i];
    if (!e->object || !e->object->type || std::strcmp(e->object->type, "compartment_type") != 0) continue;
    compartment_type* c = static_cast<compartment_type*>(e);
    float G = 0.0f, GE = 0.0f;
    for (Msg* m : MsgsIn(c)) {
      if (m->type != COMPT_CHANNEL || m->nslots < 2) continue;
      float gk = static_cast<float>(MSGVALUE(m, 0));
      G += gk;
      GE += gk * static_cast<float>(MSGVALUE(m, 1));
    }
    c->Em = (G * c->Rm + 1.0f) * V - c->Rm * GE;
  }
  FreeElementList(list);
}
