// The axon library's loader: the projection object types axon and axonlink
// and the field tables of the projection structs.
#include "axon_info.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapses/axon/axon.h"
#include "synapses/axon/axon_struct.h"

namespace {

// DELETE releases the connection list the projection owns.
#define PROJECTION_ACTIONS {{"CREATE"}, {"COPY"}, {"PROCESS"}, {"RESET"}, {"RECALC"}, {"CHECK"}, {"DELETE"}}
#define PROJECTION_MSGS {{"BUFFER", 0, {"name"}}}

const ObjectRow kAxonObjects[] = {
    {OBJECT_ROW("axon", delay_projection_type, DelayConnection),
     {"projection"},
     PROJECTION_ACTIONS,
     PROJECTION_MSGS,
     {},
     nullptr,
     nullptr,
     &DEBUG_DelayConnection},
    {OBJECT_ROW("axonlink", projection_type, NoDelayConnection),
     {"projection"},
     PROJECTION_ACTIONS,
     PROJECTION_MSGS,
     {},
     nullptr,
     nullptr,
     &DEBUG_NoDelayConnection},
};

#undef PROJECTION_ACTIONS
#undef PROJECTION_MSGS

}  // namespace

void STARTUP_axon() { RegisterObjectTable(kAxonObjects); }

void LIBRARY_axon() {
  LibraryHeader("axon", LibraryDate());
  DATA_axon();
  STARTUP_axon();
}
