// The newconn library's loader: the classes synchannel and spiking, the
// RESETBUFFER action, the synaptic channels and spike sources, and the
// library's commands.
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "newconn_info.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

extern int DEBUG_Synchan;
extern int DEBUG_Spikegen;
extern int DEBUG_Randomspike;

namespace {

constexpr const char* kAuthor = "KORVALE synaptic library, 2024";

#define SYNCHAN_ACTIONS                                                                                     \
  {{"CREATE"}, {"INIT"}, {"PROCESS"}, {"HPROCESS"}, {"RESET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"},              \
   {"RESTORE2"}, {"EVENT"}, {"ADDMSGIN"}, {"DELETEMSGIN"}, {"MSGINDELETED"}, {"RESETBUFFER"}, {"DELETE"},     \
   {"COPY"}, {"SET"}, {"SHOW"}}
#define SYNCHAN_MSGS                                                                                      \
  {{"VOLTAGE", SYNCHAN_VOLTAGE, {"Vm"}},                                                                  \
   {"ACTIVATION", SYNCHAN_ACTIVATION, {"activation"}},                                                    \
   {"RAND_ACTIVATION", SYNCHAN_RAND_ACTIVATION, {"probability", "amplitude"}},                            \
   {"MOD", SYNCHAN_MOD, {"modulation"}},                                                                  \
   {"SPIKE", SPIKE, {}}}
// synchan and synchan2 differ only in the protections of Ik, Gk, X and Y.
#define SYNCHAN_FIELDS(state_prot, xy_prot)                                                                  \
  {{"activation", FIELD_READONLY, "driving force for channel conductance"},                                  \
   {"Ik", state_prot, "channel current"},                                                                    \
   {"Gk", state_prot, "conductance of channel"},                                                             \
   {"Ek", FIELD_READWRITE, "reversal potential of channel"},                                                 \
   {"X", xy_prot, "internal variable for implementing synaptic conductance"},                                \
   {"Y", xy_prot, "internal variable for implementing synaptic conductance"},                                \
   {"xconst1", FIELD_HIDDEN, "internal variable for synaptic conductances"},                                 \
   {"yconst1", FIELD_HIDDEN, "internal variable for synaptic conductances"},                                 \
   {"xconst2", FIELD_HIDDEN, "internal variable for synaptic conductances"},                                 \
   {"yconst2", FIELD_HIDDEN, "internal variable for synaptic conductances"},                                 \
   {"norm", FIELD_HIDDEN, "normalization factor for psp amplitude"},                                         \
   {"tau1", FIELD_READWRITE, "first time constant of channel activation"},                                   \
   {"tau2", FIELD_READWRITE, "second time constant of channel activation"},                                  \
   {"gmax", FIELD_READWRITE, "peak conductance"},                                                            \
   {"frequency", FIELD_READWRITE, "random activation frequency", "0.0"},                                     \
   {"nsynapses", FIELD_READONLY, "Number of incoming spike messages"},                                       \
   {"synapse_size", FIELD_HIDDEN, "size of synapse in bytes"},                                               \
   {"event_buffer_size", FIELD_READONLY, "size of event buffer", "0"},                                       \
   {"pending_events", FIELD_READONLY, "number of pending spike events in buffer", "0"},                      \
   {"FreeSynapticEvents", FIELD_HIDDEN, "free list of synaptic event nodes"},                                \
   {"PendingSynapticEvents", FIELD_HIDDEN, "list of pending synaptic events"},                               \
   {"nodes_per_synapse", FIELD_READWRITE, "number of event nodes to allocate per synapse", "1.0"},           \
   {"list_alloced", FIELD_HIDDEN, "flag for whether the freelist has been allocated", "0"},                  \
   {"allocednodes", FIELD_HIDDEN, "number of nodes that are the head of a malloced block", "0"},             \
   {"synapse", FIELD_READWRITE, "synapse buffer"}}

const ObjectRow kNewconnObjects[] = {
    {OBJECT_ROW("synchan", Synchan_type, Synchan),
     {"segment", "channel", "synchannel"},
     SYNCHAN_ACTIONS,
     SYNCHAN_MSGS,
     SYNCHAN_FIELDS(FIELD_READWRITE, FIELD_READWRITE),
     "Synaptically activated channel.\n",
     kAuthor,
     &DEBUG_Synchan},
    {OBJECT_ROW("synchan2", Synchan_type, Synchan),
     {"segment", "channel", "synchannel"},
     SYNCHAN_ACTIONS,
     SYNCHAN_MSGS,
     SYNCHAN_FIELDS(FIELD_READONLY, FIELD_HIDDEN),
     "Synaptically activated channel.\n",
     kAuthor,
     &DEBUG_Synchan},
    {OBJECT_ROW("spikegen", Spikegen_type, Spikegen),
     {"spiking"},
     {{"PROCESS"}, {"RESET"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}},
     {{"INPUT", SPIKEGEN_INPUT, {"input"}}, {"THRESH", SPIKEGEN_THRESH, {"threshold"}}},
     {{"state", FIELD_READONLY, "current state of object"},
      {"thresh", FIELD_READWRITE, "threshold for spike generation"},
      {"output_amp", FIELD_READWRITE, "amplitude of spike event", "1.0"},
      {"abs_refract", FIELD_READWRITE, "absolute refractory period"},
      {"lastevent", FIELD_READWRITE, "time of last spike"}},
     "Performs threshold spike discrimination.\nGenerates an impulse each time an input crosses the\n"
     "spike threshold at a maximal rate set by abs_refract.\n",
     kAuthor,
     &DEBUG_Spikegen},
    {OBJECT_ROW("randomspike", Randomspike_type, Randomspike),
     {"spiking"},
     {{"INIT"}, {"PROCESS"}, {"RESET"}, {"SET"}},
     {{"RATE", RANDOMSPIKE_RATE, {"rate"}}, {"MINMAX", RANDOMSPIKE_MINMAX, {"min", "max"}}},
     {{"state", FIELD_READONLY, "current state of object"},
      {"rate", FIELD_READWRITE, "rate of generation of events"},
      {"reset", FIELD_READWRITE, "flag for whether to reset after each event", "1"},
      {"reset_value", FIELD_READWRITE, "what to reset state to", "0.0"},
      {"min_amp", FIELD_READWRITE, "minimum amplitude of event", "1.0"},
      {"max_amp", FIELD_READWRITE, "maximum amplitude of event", "1.0"},
      {"abs_refract", FIELD_READWRITE, "absolute refractory period", "0.0"},
      {"lastevent", FIELD_HIDDEN, "time of last spike"},
      {"realrate", FIELD_HIDDEN, "rate corrected for refractory period"}},
     "Generates a time series of events at a rate\ngiven by the rate parameter. The probability\n"
     "of an event for a single time step is adjusted\nbased on the setting of abs_refract such that\n"
     "the requested rate is maintained.  No event will\nbe generated during the refractory period defined\n"
     "by abs_refract.  When an event has been generated\nthe amplitude of the event is a random variable\n"
     "uniformly distributed between min_amp and max_amp.\nThe state field has the value of the event amplitude\n"
     "if an event has been generated. If an event is not\ngenerated then the value of the state field\n"
     "depends on the reset field. If reset is non-zero\n(the default) then the state takes on the value given in\n"
     "reset_value. Otherwise the state will behave like a\nlatch containing the amplitude of the previous event.\n"
     "A reset time, randomspike is initialized to a random\nphase of the refractory period to avoid artificial\n"
     "synchronization at high rate settings.\n",
     kAuthor,
     &DEBUG_Randomspike},
};

#undef SYNCHAN_ACTIONS
#undef SYNCHAN_MSGS
#undef SYNCHAN_FIELDS

}  // namespace

void STARTUP_newconn() {
  EnsureClass("synchannel");
  EnsureClass("spiking");
  AddAction("RESETBUFFER", RESETBUFFER);
  // The Hines library registers its protocol's actions when it is built
  // (it loads before this one); until then they are entered here, so that
  // the channels can list HPROCESS.
  if (!GetAction("HPROCESS")) AddAction("HPROCESS", HPROCESS);
  if (!GetAction("HSEVENT")) AddAction("HSEVENT", HSEVENT);
  RegisterObjectTable(kNewconnObjects);
  AddPointerExtentFunc(SynapseArrayExtent);
  AddFunc("resetsynchanbuffers", ResetSynchanBuffers, "void");
  HashFunc("ResetSynchanBuffers", ResetSynchanBuffers, "void");
}

void LIBRARY_newconn() {
  LibraryHeader("newconn", LibraryDate());
  DATA_newconn();
  STARTUP_newconn();
}
