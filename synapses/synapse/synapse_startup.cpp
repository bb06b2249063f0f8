// The synapse library's loader: the class terminal and the four connection
// object types of the projection scheme (records, never elements).
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapse_info.h"
#include "synapses/synapse/synapse.h"
#include "synapses/synapse/synapse_struct.h"

namespace {

// The rows hold every function as a handler; the projection scheme casts
// each back to its own calling convention (kernel/projection.h) before the call.
template <class F>
ActionFunc AsHandler(F f) {
  return CastConnectionFunction<ActionFunc>(f);
}

#define HANDLER(f) AsHandler(f), #f

const ObjectRow kSynapseObjects[] = {
    {"synapse", "connection_type", static_cast<int>(sizeof(connection_type)), HANDLER(SimpleSynapse),
     {"connection"},
     {{"PROCESS"}, {"CHECK", AsHandler(CHECK_SimpleSynapse), "CHECK_SimpleSynapse"},
      {"SHOW", SynapseField, "SynapseField"}},
     {}},
    {"defsynapse", "connection_type", static_cast<int>(sizeof(connection_type)), HANDLER(SimpleSynapse),
     {"connection"},
     {{"PROCESS"}, {"CREATE", AsHandler(CREATE_SimpleSynapse), "CREATE_SimpleSynapse"},
      {"CHECK", AsHandler(CHECK_SimpleSynapse), "CHECK_SimpleSynapse"}, {"SHOW", SynapseField, "SynapseField"}},
     {}},
    {"synapseA", "synapseA_type", static_cast<int>(sizeof(synapseA_type)), HANDLER(SynapseA),
     {"connection"},
     {{"PROCESS"}},
     {}},
    {"synapseB", "synapseB_type", static_cast<int>(sizeof(synapseB_type)), HANDLER(SynapseB),
     {"connection"},
     {{"PROCESS"}, {"RESET", AsHandler(RESET_SynapseB), "RESET_SynapseB"}},
     {}},
};

#undef HANDLER

}  // namespace

void STARTUP_synapse() {
  EnsureClass("terminal");
  RegisterObjectTable(kSynapseObjects);
}

void LIBRARY_synapse() {
  LibraryHeader("synapse", LibraryDate());
  DATA_synapse();
  STARTUP_synapse();
}
