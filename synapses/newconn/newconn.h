// The newconn library: synaptic channels with their pending spike-event
// queue, spike sources, and the library's commands.
#pragma once

#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "synapses/newconn/newconn_struct.h"

struct Synchan_type;
struct Synapse_type;
struct SynapticEvent;

// Actions of this library and of the Hines solver's protocol with it.
enum : int {
  HPROCESS = 250,      // solver -> channel: its count-down for the channel reached 0
  HSEVENT = 251,       // channel -> solver: a new event became the head of the queue
  RESETBUFFER = 1001,  // resize the event pool to the present synapse count
};

// Most synapses one channel holds: the count is 16 bits signed and a queued
// event names its synapse in 15 bits.
constexpr int MAX_SYNAPSES = 32767;

// Handlers.
int Synchan(Element* element, Action* action);
// Its PROCESS as the simulation loop's direct step, and what that step asks
// memory for ahead of its turn.
int SynchanProcess(Element* element);
// Its INIT as the INIT pass's direct step.
int SynchanInit(Element* element);
void SynchanInitBatch(Element* const* elements, int n);  // the same for a run
void SynchanAskAhead(const Element* element, int stage);
// The step from a digest of the channel's other inputs, and what makes it.
int SynchanPlan(const Element* element, unsigned long* words, int room);
int SynchanPlannedStep(Element* element, const unsigned long* plan);
// The spike generator's PROCESS as a direct step, from its messages or
// from a digest of them.
int SpikegenProcess(Element* element);
int SpikegenPlan(const Element* element, unsigned long* words, int room);
int SpikegenPlannedStep(Element* element, const unsigned long* plan);
// Which generators the step threads may step (the thread rule of its row): by
// their messages, and at each step, those that will not fire.
bool SpikegenFitsMessages(const Element* element);
bool SpikegenQuietNow(const Element* element);
int Spikegen(Element* element, Action* action);
int Randomspike(Element* element, Action* action);
int HebbSynchan(Element* element, Action* action);
int FacSynchan(Element* element, Action* action);
int SynG(Element* element, Action* action);
int SynE(Element* element, Action* action);
int SynS_f(Element* element, Action* action);
// The synchan handler's trace level (debug + DEBUG_Synchan above 1 traces).
extern int DEBUG_Synchan;

// Sends a spike of `source` as an EVENT on each of its outgoing event
// messages, in the order of its outgoing chain (what CallEventAction on
// each does), at the current simulation time.
void SendSpikeEvents(Element* source);
// Whether e keeps a queue that spike events are put on here: what reads
// its fields must see the events held back for it delivered first.
bool HoldsSpikeQueue(Element* e);
// Whether a spike's event to e only queues it on e or logs it (a spike
// queue or a held-sends bystander): it changes nothing that the steps of
// other elements read.
bool SpikeLeavesReadsAlone(Element* e);
// Queues, on the step threads, the spike events a spike generator's step
// held back while its pass stepped (its step record's deliver routine).
void DeliverHeldSpikes();
// Readies the step threads to hold those spikes themselves in a run (its
// step record's thread_holds routine), false while traced; and once the run
// is done, takes what they held among the spikes held whole, true when
// there was any (its threads_held routine).
bool ReadyThreadHolds();
bool TakeThreadHolds();

// Facilitation steps of a facsynchan that other code may call.
struct fac_synchan_type;
void FacSynchan_initialize_facilitation(fac_synchan_type* channel);
// weight (1 + fac)/(1 + depr), capped at max_fac when max_fac >= 0.
double FacSynchan_get_effective_weight(fac_synchan_type* channel, int index);

// The synapse-index guards of SET and SHOW, shared by every channel whose
// struct repeats Synchan_type; `object` names the caller's object type in
// the messages. 1: dealt with here (refused); 0: the kernel goes on.
int Synchan_SET(const char* object, Element* element, Action* action);
int Synchan_SHOW(const char* object, Element* element, Action* action);

// Randomisation of a delay or weight: kind 0 none, 1 uniform (-uniform a),
// 2 Gaussian (-gaussian stdev a, maxdev b), 3 exponential (-exponential mid
// a, max b); absolute adds the deviate instead of scaling by 1 + deviate.
struct RandomSettings {
  short kind = 0;
  short absolute = 0;
  double a = 0.0;
  double b = 0.0;
};
// Changes *value in place; a randomised result of 0 or less becomes 0.
void randomize_value(float* value, const RandomSettings& settings);

// Network connection commands, "void".
void do_planarconnect(int argc, char** argv);  // planarconnect
void do_volumeconnect(int argc, char** argv);  // volumeconnect
void do_fileconnect(int argc, char** argv);    // fileconnect
// Record i of a channel of the synchan family; checks nothing.
Synapse_type* GetSynapseAddress(Synchan_type* channel, int i);

// Synaptic delay commands, "void".
void PlanarDelay(int argc, char** argv);   // planardelay
void VolumeDelay(int argc, char** argv);   // volumedelay
void SynDelay(int argc, char** argv);      // syndelay
void PlanarDelay2(int argc, char** argv);  // planardelay2
void VolumeDelay2(int argc, char** argv);  // volumedelay2

// Synaptic weight commands, "void".
void PlanarWeight(int argc, char** argv);     // planarweight
void VolumeWeight(int argc, char** argv);     // volumeweight
void NormalizeWeights(int argc, char** argv); // normalizeweights
void PlanarWeight2(int argc, char** argv);    // planarweight2
void VolumeWeight2(int argc, char** argv);    // volumeweight2

// Delays and weights along an afferent fibre through the origin at an angle
// (degrees); no command name reaches them. 1 on success, 0 after a report.
//   AfferentDelay path angle {-vx v | -uniformvx low high | -gaussianvx mean
//     sd low high} {the same with vy}: velocities in m/s, delays in s.
//   AfferentWeight path angle scale mainrate collrate [minval].
int AfferentDelay(int argc, char** argv);
int AfferentWeight(int argc, char** argv);
// ExponentialSum path rate maxvalue minvalue x y: the sum over the path of
// e^(rate d) (maxvalue - minvalue) + minvalue, d the planar distance from
// (x, y); 0 after a usage report.
float ExponentialSum(int argc, char** argv);

// Synapse queries.
int do_getsynindex(int argc, char** argv);    // getsynindex, "int"
int do_getsyncount(int argc, char** argv);    // getsyncount, "int"
char* do_getsynsrc(int argc, char** argv);    // getsynsrc, "char*"
char* do_getsyndest(int argc, char** argv);   // getsyndest, "char*"

// resetsynchanbuffers: RESETBUFFER on every synaptic channel not taken over
// by the solver. "void".
void ResetSynchanBuffers(int argc, char** argv);

// Indexed field access: how many records Synchan_type.synapse holds.
struct FieldInfo;
long SynapseArrayExtent(const char* owner, const FieldInfo* info, const void* pointer);

// Sends HSEVENT to the solver with the channel's new count-down.
void h_eventaction(Element* channel, Element* solver, int solve_index, int due);

// ---- synapse records and spikes, shared by every channel ------------------------------------
// A channel's struct begins as Synchan_type; its synapse records begin as
// Synapse_type and lie synapse_size bytes apart.

struct Synapse_type;
Synapse_type* SynapseAt(Synchan_type* channel, int index);

// Calls f(m) for each incoming message of a channel that is not a SPIKE
// message, in chain order. Records are made only for SPIKE messages, at
// most one each, so at most nmsgin - nsynapses such messages exist; the
// walk ends once it has met that many. A channel whose VOLTAGE message came
// before its thousands of SPIKE messages then reads one message per step
// instead of walking past all of them.
template <class F>
inline void ForEachOtherInput(element_type* channel, int nsynapses, F f) {
  if (channel->nmsgin <= static_cast<unsigned int>(nsynapses)) return;
  unsigned int left = channel->nmsgin - static_cast<unsigned int>(nsynapses);
  for (Msg* m : MsgsIn(channel)) {
    if (m->type == SPIKE) continue;
    f(m);
    if (--left == 0) return;
  }
}
// A new zeroed record for a SPIKE message (weight 1, delay 0); 0 when refused.
int SynapseAdd(Synchan_type* channel, Msg* message, const char* where);
// Removes the message's record and its queued events; 0 when it has none.
int SynapseRemove(Synchan_type* channel, Msg* message);
int SynapseFind(Synchan_type* channel, const Msg* message);
// Makes the i-th SPIKE message of the incoming chain the message of record i.
void SynapseReindex(Synchan_type* channel);
void SynapsesRelease(Synchan_type* channel);
// EVENT: queues the spike on every synapse of the message; with
// solver_aware the Hines solver's count-down is kept in step.
int QueueSpikeEvent(Synchan_type* channel, Action* action, bool solver_aware);
// xconst1, xconst2, yconst1, yconst2 and norm from tau1, tau2, gmax and the
// clock's dt; normalize divides norm by nsynapses when normalize_weights.
void DualExpConstants(Synchan_type* channel, const char* where, bool normalize);
void WarnNegativeDelays(Synchan_type* channel, const char* where);

// ---- the pending spike-event queue (synaptic_queue.cpp) -----------------------------------
// The routines work on every channel whose struct begins as Synchan_type.

int AllocateSynapticEventNodes(Synchan_type* channel, int count, SynapticEvent** first, SynapticEvent** last);
void RemovePendingSynapticEvents(Synchan_type* channel);
void FreeSynapticEventLists(Synchan_type* channel);
int SaveSizeSynapticEvents(Synchan_type* channel);
void SaveSynapticEvents(Synchan_type* channel, FILE* file);
int RestoreSynapticEvents(Synchan_type* channel, int* remaining, FILE* file);

// Nodes of the full pool, (int)(nsynapses nodes_per_synapse), and of a block
// allocated on demand, half of that plus one (never below 1).
int FullPoolSize(const Synchan_type* channel);
int DemandBlockSize(const Synchan_type* channel);
// A node from the free list, allocating a block on demand when it is empty;
// null when memory runs out (reported).
SynapticEvent* TakeFreeSynapticEvent(Synchan_type* channel);
// Links `node` into the pending list due `due` steps from now, in front of
// the events due at the same step. Returns 1 when it became the head.
int InsertSynapticEvent(Synchan_type* channel, SynapticEvent* node, unsigned int due);
// Removes the events of synapse `removed` and renumbers those above it.
void DropSynapseEvents(Synchan_type* channel, int removed);
// Pool sizing at RESET and resizing at RESETBUFFER; 0 when allocation fails.
int SizeSynapticEventPool(Synchan_type* channel);
int ResizeSynapticEventPool(Synchan_type* channel);

// Library entry points.
void LIBRARY_newconn();
void DATA_newconn();
void STARTUP_newconn();
