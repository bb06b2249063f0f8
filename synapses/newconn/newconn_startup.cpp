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

// Trace levels of the handlers. The table below stores their addresses and not their values, so a
// level changed later is seen through the row. synchan and synchan2 share DEBUG_Synchan;
// facsynchan and the three models SynS_object, SynG_object and SynE_object name no level.
extern int DEBUG_Synchan;
extern int DEBUG_Spikegen;
extern int DEBUG_Randomspike;
extern int DEBUG_HebbSynchan;

namespace {

// The author entry that every row of the table shares.
constexpr const char* kAuthor = "KORVALE synaptic library, 2024";

// Actions that synchan and synchan2 answer, given by name, so RESETBUFFER and HPROCESS must be
// entered before the table is registered. hebbsynchan and facsynchan spell out their own lists:
// neither has HPROCESS, and facsynchan has no INIT either. An action added here does not reach
// those two. HSEVENT is absent because channels send it to the solver and do not receive it.
#define SYNCHAN_ACTIONS                                                                                     \
  {{"CREATE"}, {"INIT"}, {"PROCESS"}, {"HPROCESS"}, {"RESET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"},              \
   {"RESTORE2"}, {"EVENT"}, {"ADDMSGIN"}, {"DELETEMSGIN"}, {"MSGINDELETED"}, {"RESETBUFFER"}, {"DELETE"},     \
   {"COPY"}, {"SET"}, {"SHOW"}}
// Each entry gives a message's name, its type number and the names of its data slots. SPIKE
// carries no data: it marks a connection that owns a synapse record, and the spikes themselves
// arrive through the EVENT action. hebbsynchan repeats this list by hand with WEIGHT_CHANGE_MOD
// added before SPIKE, and facsynchan takes only VOLTAGE and SPIKE, so a change here must be
// weighed for both.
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

// A channel's step may be shared among threads unless it draws random
// numbers: a random activation message, or spontaneous activation.
// Only the messages other than its synapses' are looked at (a network's
// channel has a hundred SPIKE messages, which are not).
bool SynchanFitsMessages(const Element* element) {
  // Starts as true and can only turn false, so one RAND_ACTIVATION message is enough to keep the
  // channel off the threads, whatever follows it in the chain. A channel with nothing but SPIKE
  // messages keeps true, because the walk returns before it starts.
  bool fits = true;
  // The message walk takes a non-const element; the cast serves that signature only, and nothing
  // is written through it here.
  Element* e = const_cast<Element*>(element);
  // The walk ends after nmsgin - nsynapses messages of other types. With 102 incoming messages and
  // 100 synapses it looks for two; if these head the chain, none of the 100 SPIKE messages is
  // visited. The count of records must therefore match the channel's SPIKE messages: a count that
  // is too high would end the walk early and could hide a random input.
  ForEachOtherInput(e, static_cast<const Synchan_type*>(element)->nsynapses, [&fits](Msg* m) {
    if (m->type == SYNCHAN_RAND_ACTIVATION) fits = false;
  });
  return fits;
}
// Covers spontaneous activation, the other source of random draws. It is kept apart from the
// message test because frequency is a field that scripts can write, so the answer can change
// between steps while the messages stay the same.
bool SynchanFitsNow(const Element* element) {
  // A frequency of 0, the default, or any value up to the bound counts as no spontaneous
  // activation. The negated comparison also lets a NaN through as fitting, which the form with <=
  // would not do.
  return !(static_cast<double>(static_cast<const Synchan_type*>(element)->frequency) > 1e-8);  // 1/s
}

// The INIT pass of every step reaches each channel: without a trace due
// it clears the activation straight, as the handler does.
#define SYNCHAN_STEPS                                                                                  \
  {{.action = PROCESS,                                                                                 \
    .step = SynchanProcess,                                                                            \
    .plan = SynchanPlan,                                                                               \
    .planned = SynchanPlannedStep,                                                                     \
    .ask = SynchanAskAhead,                                                                            \
    .worker = {true, SynchanFitsMessages, SynchanFitsNow}},                                            \
   {.action = INIT, .step = SynchanInit, .batch = SynchanInitBatch, .worker = kAnyWorker}}

// Shared by SynS_object, SynG_object and SynE_object. The list has no EVENT, ADDMSGIN or
// RESETBUFFER: these models keep no synapse records and no event queue, although they belong to
// the class synchannel. Code that finds an element by that class must therefore check its struct
// before it reads records, as the synapse queries do.
#define SYNMODEL_ACTIONS {{"INIT"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}}

// The entries of a row are positional: object name with struct and handler, classes, actions,
// messages, fields, description, author, then optionally the trace level and the direct steps. A
// row may stop early, but steps cannot be given without an entry for the trace level before them.
// Only synchan, synchan2 and spikegen have direct steps. Message numbers belong to one handler:
// POSTVOLTAGE is 3 for SynG_object and 1 for SynE_object, so a number must agree with the handler
// named in the same row. Field names are what scripts use, so renaming one breaks them.
const ObjectRow kNewconnObjects[] = {
    {OBJECT_ROW("synchan", Synchan_type, Synchan),
     {"segment", "channel", "synchannel"},
     SYNCHAN_ACTIONS,
     SYNCHAN_MSGS,
     SYNCHAN_FIELDS(FIELD_READWRITE, FIELD_READWRITE),
     "Synaptically activated channel.\n",
     kAuthor,
     &DEBUG_Synchan,
     SYNCHAN_STEPS},
    {OBJECT_ROW("synchan2", Synchan_type, Synchan),
     {"segment", "channel", "synchannel"},
     SYNCHAN_ACTIONS,
     SYNCHAN_MSGS,
     SYNCHAN_FIELDS(FIELD_READONLY, FIELD_HIDDEN),
     "Synaptically activated channel.\n",
     kAuthor,
     &DEBUG_Synchan,
     SYNCHAN_STEPS},
    {OBJECT_ROW("hebbsynchan", HebbSynchan_type, HebbSynchan),
     {"segment", "channel", "synchannel"},
     {{"CREATE"}, {"INIT"}, {"PROCESS"}, {"RESET"}, {"RECALC"}, {"CHECK"}, {"SAVE2"}, {"RESTORE2"}, {"EVENT"},
      {"ADDMSGIN"}, {"DELETEMSGIN"}, {"MSGINDELETED"}, {"RESETBUFFER"}, {"DELETE"}, {"COPY"}, {"SET"}, {"SHOW"}},
     {{"VOLTAGE", SYNCHAN_VOLTAGE, {"Vm"}},
      {"ACTIVATION", SYNCHAN_ACTIVATION, {"activation"}},
      {"RAND_ACTIVATION", SYNCHAN_RAND_ACTIVATION, {"probability", "amplitude"}},
      {"MOD", SYNCHAN_MOD, {"modulation"}},
      {"WEIGHT_CHANGE_MOD", 4, {"modulation"}},
      {"SPIKE", SPIKE, {}}},
     {{"activation", FIELD_READONLY, "driving force for channel conductance"},
      {"Ik", FIELD_READONLY, "channel current"},
      {"Gk", FIELD_READONLY, "conductance of channel"},
      {"Ek", FIELD_READWRITE, "reversal potential of channel"},
      {"X", FIELD_HIDDEN, "internal variable for synaptic conductances"},
      {"Y", FIELD_HIDDEN, "internal variable for synaptic conductances"},
      {"xconst1", FIELD_HIDDEN, "internal constant for synaptic conductances"},
      {"yconst1", FIELD_HIDDEN, "internal constant for synaptic conductances"},
      {"xconst2", FIELD_HIDDEN, "internal constant for synaptic conductances"},
      {"yconst2", FIELD_HIDDEN, "internal constant for synaptic conductances"},
      {"norm", FIELD_HIDDEN, "normalization factor for psp amplitude"},
      {"tau1", FIELD_READWRITE, "first time constant of channel activation"},
      {"tau2", FIELD_READWRITE, "second time constant of channel activation"},
      {"gmax", FIELD_READWRITE, "peak conductance"},
      {"frequency", FIELD_READWRITE, "random activation frequency", "0.0"},
      {"nsynapses", FIELD_READONLY, "Number of incoming spike messages"},
      {"synapse_size", FIELD_HIDDEN, "size of synapse in bytes"},
      {"event_buffer_size", FIELD_READONLY, "size of event buffer", "0"},
      {"pending_events", FIELD_READONLY, "number of pending spike events in event buffer", "0"},
      {"FreeSynapticEvents", FIELD_HIDDEN, "free list of synaptic event nodes"},
      {"PendingSynapticEvents", FIELD_HIDDEN, "list of pending synaptic events"},
      {"nodes_per_synapse", FIELD_READWRITE, "number of event nodes to allocate per synapse", "1.0"},
      {"list_alloced", FIELD_HIDDEN, "flag for whether the freelist has been allocated", "0"},
      {"allocednodes", FIELD_HIDDEN, "number of nodes that are the head of a malloced block", "0"},
      {"synapse", FIELD_READWRITE, "synapse buffer"},
      {"pre_tau1", FIELD_READWRITE, "first time constant for presynaptic averaging", "0.010"},
      {"pre_tau2", FIELD_READWRITE, "second time constant for presynaptic averaging", "0.100"},
      {"pre_thresh_lo", FIELD_READWRITE, "lower presynaptic threshold", "3.0"},
      {"pre_thresh_hi", FIELD_READWRITE, "upper presynaptic threshold", "3.0"},
      {"pre_xconst", FIELD_HIDDEN, "internal constant for presynaptic averaging"},
      {"pre_yconst1", FIELD_HIDDEN, "internal constant for presynaptic averaging"},
      {"pre_yconst2", FIELD_HIDDEN, "internal constant for presynaptic averaging"},
      {"pre_norm", FIELD_HIDDEN, "normalization factor for presynaptic averaging"},
      {"avg_Vm", FIELD_READONLY, "averaged membrane potential"},
      {"post_tau", FIELD_READWRITE, "time constant of postsynaptic averaging"},
      {"post_const", FIELD_HIDDEN, "internal constant for postsynaptic averaging"},
      {"post_thresh_lo", FIELD_READWRITE, "lower postsynaptic threshold", "-0.065"},
      {"post_thresh_hi", FIELD_READWRITE, "upper postsynaptic threshold", "-0.065"},
      {"post_scale", FIELD_READWRITE, "scaling factor for postsynaptic activities", "0.002"},
      {"weight_change_rate", FIELD_READWRITE, "rate of weight change", "1.0"},
      {"min_weight", FIELD_READWRITE, "minimum weight", "0.0"},
      {"max_weight", FIELD_READWRITE, "maximum weight", "100.0"},
      {"change_weights", FIELD_READWRITE, "flag: nonzero means weights can be changed", "1"}},
     "Like synchan, but weights are dynamically modified\naccording to a function of the pre- and postsynaptic\n"
     "activations.\n",
     kAuthor,
     &DEBUG_HebbSynchan},
    {OBJECT_ROW("facsynchan", fac_synchan_type, FacSynchan),
     {"segment", "channel", "synchannel"},
     {{"CREATE"}, {"PROCESS"}, {"RESET"}, {"CHECK"}, {"RECALC"}, {"SAVE2"}, {"RESTORE2"}, {"EVENT"}, {"ADDMSGIN"},
      {"DELETEMSGIN"}, {"MSGINDELETED"}, {"RESETBUFFER"}, {"DELETE"}, {"COPY"}, {"SET"}, {"SHOW"}},
     {{"VOLTAGE", SYNCHAN_VOLTAGE, {"Vm"}}, {"SPIKE", SPIKE, {}}},
     {{"activation", FIELD_READONLY, "Internal synaptic conductance variable."},
      {"Ik", FIELD_READONLY, "Channel current."},
      {"Gk", FIELD_READONLY, "Conductance of channel."},
      {"Ek", FIELD_READWRITE, "Reversal potential of channel."},
      {"X", FIELD_HIDDEN, "Alpha-function activation variable."},
      {"Y", FIELD_HIDDEN, "Alpha-function activation variable."},
      {"xconst1", FIELD_HIDDEN, "Internal state variable."},
      {"yconst1", FIELD_HIDDEN, "Internal state variable."},
      {"xconst2", FIELD_HIDDEN, "Internal state variable."},
      {"yconst2", FIELD_HIDDEN, "Internal state variable."},
      {"norm", FIELD_HIDDEN, "Internal state variable."},
      {"tau1", FIELD_READWRITE, "Alpha-function rise time constant."},
      {"tau2", FIELD_READWRITE, "Alpha-function fall time constant."},
      {"gmax", FIELD_READWRITE, "Maximal conductance of the synchan."},
      {"frequency", FIELD_HIDDEN, "Unused; for synchan compatibility."},
      {"nsynapses", FIELD_READONLY, "Number of synapses."},
      {"normalize_weights", FIELD_HIDDEN, "Unused."},
      {"time_last_event", FIELD_HIDDEN, "Unused."},
      {"hsolve", FIELD_HIDDEN, "Unused."},
      {"solve_index", FIELD_HIDDEN, "Unused."},
      {"synapse_size", FIELD_HIDDEN, "Size of synapse in bytes."},
      {"event_buffer_size", FIELD_READONLY, "Size of event buffer."},
      {"pending_events", FIELD_READONLY, "Number of pending events."},
      {"FreeSynapticEvents", FIELD_HIDDEN, "Free list of events."},
      {"PendingSynapticEvents", FIELD_HIDDEN, "List of pending events."},
      {"nodes_per_synapse", FIELD_READWRITE, "# of nodes per synapse."},
      {"list_alloced", FIELD_HIDDEN, "Flag: was free list allocated?"},
      {"allocednodes", FIELD_HIDDEN, "Number of allocated event nodes."},
      {"synapse", FIELD_READWRITE, "Synapse buffer."},
      {"fac_depr_on", FIELD_READWRITE, "Flag: no fac/depr if 0."},
      {"max_fac", FIELD_READWRITE, "Upper limit on facilitation."},
      {"fac_per_spike", FIELD_READWRITE, "Synaptic facilitation per spike."},
      {"fac_tau", FIELD_READWRITE, "Time constant of synaptic facilitation."},
      {"fac_const", FIELD_HIDDEN, "= exp(-dt/fac_tau)."},
      {"depr_per_spike", FIELD_READWRITE, "Synaptic depression per spike."},
      {"depr_tau", FIELD_READWRITE, "Time constant of synaptic depression."},
      {"depr_const", FIELD_HIDDEN, "= exp(-dt/depr_tau)."}},
     "Synaptically activated channel incorporating \nsynaptic facilitation and/or synaptic depression.\n",
     kAuthor},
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
     &DEBUG_Spikegen,
     {{.action = PROCESS,
       .step = SpikegenProcess,
       .plan = SpikegenPlan,
       .planned = SpikegenPlannedStep,
       .worker = {true, SpikegenFitsMessages, SpikegenQuietNow},
       .deliver = DeliverHeldSpikes,
       .thread_holds = ReadyThreadHolds,
       .threads_held = TakeThreadHolds}}},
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
    {OBJECT_ROW("SynS_object", SynS_type, SynS_f),
     {"synchannel", "device"},
     SYNMODEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}},
     {{"m_SynS", FIELD_READWRITE, "modulation factor"},
      {"A", FIELD_READWRITE, "A"},
      {"B", FIELD_READWRITE, "B"},
      {"C", FIELD_READWRITE, "C"},
      {"D", FIELD_READWRITE, "D"},
      {"E", FIELD_READWRITE, "E"},
      {"Ek", FIELD_HIDDEN, "Ek not used "},
      {"Ik", FIELD_HIDDEN, "Ik not used "},
      {"Gk", FIELD_HIDDEN, "Gk not used "},
      {"activation", FIELD_HIDDEN, "activation not used"}},
     "a new object for voltage-dependent modulation \nof spike-mediated synaptic transmission.\nModulation is a "
     "sigmoidal function of membrane\npotential given by \nModInf=A+B/(1+exp(C*(Vm+D)))\nE is the time constant\n",
     kAuthor},
    {OBJECT_ROW("SynG_object", SynG_type, SynG),
     {"synchannel", "device"},
     SYNMODEL_ACTIONS,
     {{"VOLTAGE", 0, {"Vm"}}, {"CAF", 1, {"FastCa"}}, {"CAS", 2, {"SlowCa"}}, {"POSTVOLTAGE", 3, {"postvoltage"}}},
     {{"A", FIELD_READWRITE, "shunts effective Ca current"},
      {"B", FIELD_READWRITE, "buffering parameter "},
      {"P", FIELD_READWRITE, "Ca factor governing transmitter release"},
      {"C", FIELD_READWRITE, "limit parameter(limits release to Gbar)"},
      {"R", FIELD_READWRITE, "release = p^3/(p^3+C)"},
      {"Gbar", FIELD_READWRITE, "maximal conductance"},
      {"A2", FIELD_READWRITE, "A2"},
      {"A3", FIELD_READWRITE, "A3"},
      {"A4", FIELD_READWRITE, "A4"},
      {"A5", FIELD_READWRITE, "A5 is the time constant"},
      {"POWER", FIELD_READWRITE, "POWER"},
      {"Ik", FIELD_READONLY, "Ik"},
      {"activation", FIELD_HIDDEN, "activation not used"}},
     "A new object specifically for\ngraded synaptic inhibition in the leech\n",
     kAuthor},
    {OBJECT_ROW("SynE_object", SynE_type, SynE),
     {"synchannel", "device"},
     SYNMODEL_ACTIONS,
     {{"VOLTAGE", 0, {"voltage"}}, {"POSTVOLTAGE", 1, {"postvoltage"}}},
     {{"TauPre", FIELD_READWRITE, "Tau for RC filter of presynaptic Vm"},
      {"Vpre", FIELD_READWRITE, "RC filtered presynaptic Vm"},
      {"Vpost", FIELD_READWRITE, "RC filtered postsynaptic Vm"},
      {"Gbar", FIELD_READWRITE, "maximal conductance"},
      {"Ik", FIELD_READONLY, "Ik"},
      {"Ek", FIELD_HIDDEN, "Ek not used "},
      {"Gk", FIELD_HIDDEN, "Gk not used "},
      {"activation", FIELD_HIDDEN, "activation not used"}},
     "A new object specifically for\nelectrical synaptic transmission in the leech\n",
     kAuthor},
};

#undef SYNCHAN_ACTIONS
#undef SYNCHAN_MSGS
#undef SYNCHAN_FIELDS
#undef SYNCHAN_STEPS
#undef SYNMODEL_ACTIONS

}  // namespace

// Enters names before their users: first the classes and actions, then the object table whose rows
// refer to them by name, and last the commands. Moving the table up would leave its rows naming
// classes and actions that may not be known yet.
void STARTUP_newconn() {
  // These two classes are also what the synapse queries look up to tell a channel from a spike
  // source. The rows name segment, channel and device as well; those are not entered here, so they
  // must exist by the time the table is registered.
  EnsureClass("synchannel");
  EnsureClass("spiking");
  // The number comes from the library's own enum, the same constant its code uses when it sends or
  // handles the action, so name and number stay in step.
  AddAction("RESETBUFFER", RESETBUFFER);
  // The Hines library registers its protocol's actions when it is built
  // (it loads before this one); until then they are entered here, so that
  // the channels can list HPROCESS.
  if (!GetAction("HPROCESS")) AddAction("HPROCESS", HPROCESS);
  // Tested separately from HPROCESS, so that either name alone may already be present. An existing
  // entry is left as it is. No row of the table lists this action; it is entered for the messages
  // that channels send to the solver.
  if (!GetAction("HSEVENT")) AddAction("HSEVENT", HSEVENT);
  // Makes the nine object types known, with their handlers, fields and steps. It needs the classes
  // and actions entered above.
  RegisterObjectTable(kNewconnObjects);
  // The synapse field is a bare pointer, which does not tell how many records lie behind it. This
  // function supplies that number for indexed access to the field.
  AddPointerExtentFunc(SynapseArrayExtent);
  // Every command is entered twice with the same function and result type: by its script name
  // through AddFunc, and by the name of its C++ function through HashFunc. A new command needs
  // both lines. The type string has to match what the function really returns, as it is the only
  // description of the result that is passed along.
  AddFunc("planardelay", PlanarDelay, "void");
  HashFunc("PlanarDelay", PlanarDelay, "void");
  AddFunc("volumedelay", VolumeDelay, "void");
  HashFunc("VolumeDelay", VolumeDelay, "void");
  // The planar, volume and plain delay commands are three separate functions, not one function
  // under several names.
  AddFunc("syndelay", SynDelay, "void");
  HashFunc("SynDelay", SynDelay, "void");
  AddFunc("planarweight", PlanarWeight, "void");
  HashFunc("PlanarWeight", PlanarWeight, "void");
  AddFunc("volumeweight", VolumeWeight, "void");
  HashFunc("VolumeWeight", VolumeWeight, "void");
  // For the connection commands and the synapse queries the function names carry a do_ prefix, so
  // the two entries differ by more than capital letters: planarconnect here, do_planarconnect in
  // the next line.
  AddFunc("planarconnect", do_planarconnect, "void");
  HashFunc("do_planarconnect", do_planarconnect, "void");
  AddFunc("volumeconnect", do_volumeconnect, "void");
  HashFunc("do_volumeconnect", do_volumeconnect, "void");
  // Entered as "void" like the other weight commands: it changes weights in place and hands no
  // value back to the script.
  AddFunc("normalizeweights", NormalizeWeights, "void");
  HashFunc("NormalizeWeights", NormalizeWeights, "void");
  // An "int" result, with -1 for failure. A script can tell that from an answer, since indices
  // start at 0.
  AddFunc("getsynindex", do_getsynindex, "int");
  HashFunc("do_getsynindex", do_getsynindex, "int");
  // Also an "int" with -1 for failure, so 0 is a real answer: the elements are valid but no
  // synapse was found.
  AddFunc("getsyncount", do_getsyncount, "int");
  HashFunc("do_getsyncount", do_getsyncount, "int");
  // A "char*" result: the function returns a string made by CopyString, or a null pointer when it
  // fails.
  AddFunc("getsynsrc", do_getsynsrc, "char*");
  HashFunc("do_getsynsrc", do_getsynsrc, "char*");
  // Returns text even with -index, where the string holds a decimal number, so the same "char*"
  // entry serves both forms of the command.
  AddFunc("getsyndest", do_getsyndest, "char*");
  HashFunc("do_getsyndest", do_getsyndest, "char*");
  // This command works by sending RESETBUFFER to the channels, so it relies on that action being
  // entered above and listed in the rows of the synchan family.
  AddFunc("resetsynchanbuffers", ResetSynchanBuffers, "void");
  HashFunc("ResetSynchanBuffers", ResetSynchanBuffers, "void");
  // The commands ending in 2 are functions of their own and do not replace the earlier ones; both
  // sets stay available side by side. Each needs its own pair of entries.
  AddFunc("planarweight2", PlanarWeight2, "void");
  HashFunc("PlanarWeight2", PlanarWeight2, "void");
  AddFunc("planardelay2", PlanarDelay2, "void");
  HashFunc("PlanarDelay2", PlanarDelay2, "void");
  AddFunc("volumedelay2", VolumeDelay2, "void");
  HashFunc("VolumeDelay2", VolumeDelay2, "void");
  AddFunc("volumeweight2", VolumeWeight2, "void");
  HashFunc("VolumeWeight2", VolumeWeight2, "void");
  // The third way to make connections, beside planarconnect and volumeconnect, entered in the same
  // manner.
  AddFunc("fileconnect", do_fileconnect, "void");
  HashFunc("do_fileconnect", do_fileconnect, "void");
}

// The library's single entry point. The order of the calls matters to whoever extends it:
// DATA_newconn runs before STARTUP_newconn, so whatever it sets up is in place when the object
// table is registered. The Hines library must have been loaded earlier if its own entries for
// HPROCESS and HSEVENT are to be the ones kept.
void LIBRARY_newconn() {
  LibraryHeader("newconn", LibraryDate());
  DATA_newconn();
  STARTUP_newconn();
}
