// Records of the newconn library: spike sources, synapses and synaptic
// channels. Field order and widths are fixed: the Hines solver reads
// Synchan_type and Spikegen_type in place, the cell reader writes a
// spikegen's thresh, and the Hebbian and facilitating channels repeat
// Synchan_type field for field up to `synapse`, so that one event queue and
// one pair of SET/SHOW guards serve them all. Quantities are in the model's
// consistent unit set (SI in the shipped models: V, s, S, A).
#pragma once

#include "kernel/basic_struct.h"
#include "kernel/msg.h"
#include "synapses/newconn/synaptic_event.h"

// Threshold spike detector.
struct Spikegen_type : element_type {
  float state;             // output_amp on a spike step, else 0
  float thresh;            // compared with the INPUT value
  float output_amp;
  float abs_refract;       // s; shortest interval between spikes
  float lastevent;         // s; time of the last spike
};

// Random spike train at a mean rate, corrected for a dead time.
struct Randomspike_type : element_type {
  float state;             // amplitude of this step's event, or reset_value / latch
  float rate;              // 1/s; requested mean rate
  short reset;             // nonzero: state returns to reset_value every step
  float reset_value;
  float min_amp;
  float max_amp;
  float abs_refract;       // s; dead time after each event
  float lastevent;         // s
  float realrate;          // 1/s; rate/(1 - abs_refract rate), the per-step rate
};

// One synapse: the SPIKE message it belongs to, its weight and delay.
struct Synapse_type {
  MsgIn* mi;
  float weight;            // delivered as weight/dt into activation
  float delay;             // s
};

// Dual-exponential synaptic conductance driven by queued spikes.
struct Synchan_type : element_type {
  float activation;        // 1/s; input rate of this step
  double Ik;               // A; (Ek - Vm) Gk
  double Gk;               // S; norm Y
  float Ek;                // V
  double X;
  double Y;
  float tau1;              // s; rise
  float tau2;              // s; decay
  float gmax;              // S; peak of a unit event
  double xconst1;          // s; tau1 (1 - exp(-dt/tau1))
  double xconst2;          // exp(-dt/tau1)
  double yconst1;          // s; tau2 (1 - exp(-dt/tau2))
  double yconst2;          // exp(-dt/tau2)
  float norm;              // S/s^2 scale from Y to Gk
  float frequency;         // 1/s; random unit activations
  short nsynapses;
  short normalize_weights; // nonzero: norm is divided by nsynapses
  double time_last_event;  // s; keeps the solver's count-down in step
  Element* hsolve;         // the solver that took the channel over
  int solve_index;         // its index among the solver's channels
  unsigned short synapse_size; // bytes between synapse records
  int event_buffer_size;   // nodes in all allocated blocks
  int pending_events;      // nodes on the pending list
  SynapticEventPtr FreeSynapticEvents;
  SynapticEventPtr PendingSynapticEvents;
  float nodes_per_synapse; // pool size per synapse
  short list_alloced;      // 1 once RESET, RESTORE2 or RESETBUFFER allocated the pool
  short allocednodes;      // number of allocated blocks
  Synapse_type* synapse;   // nsynapses records, in the order their messages came
};

// The layouts that other code reads in place, pinned field by field from the
// end of the element header (x86-64 and every LP64 target).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define NEWCONN_AT(type, first, field, at) \
  static_assert(offsetof(type, field) - offsetof(type, first) == (at), #type "." #field " moved")
NEWCONN_AT(Spikegen_type, state, thresh, 4);
NEWCONN_AT(Spikegen_type, state, output_amp, 8);
NEWCONN_AT(Spikegen_type, state, abs_refract, 12);
NEWCONN_AT(Spikegen_type, state, lastevent, 16);
NEWCONN_AT(Synchan_type, activation, Ik, 8);
NEWCONN_AT(Synchan_type, activation, Gk, 16);
NEWCONN_AT(Synchan_type, activation, Ek, 24);
NEWCONN_AT(Synchan_type, activation, X, 32);
NEWCONN_AT(Synchan_type, activation, Y, 40);
NEWCONN_AT(Synchan_type, activation, tau1, 48);
NEWCONN_AT(Synchan_type, activation, tau2, 52);
NEWCONN_AT(Synchan_type, activation, gmax, 56);
NEWCONN_AT(Synchan_type, activation, xconst1, 64);
NEWCONN_AT(Synchan_type, activation, xconst2, 72);
NEWCONN_AT(Synchan_type, activation, yconst1, 80);
NEWCONN_AT(Synchan_type, activation, yconst2, 88);
NEWCONN_AT(Synchan_type, activation, norm, 96);
NEWCONN_AT(Synchan_type, activation, frequency, 100);
NEWCONN_AT(Synchan_type, activation, nsynapses, 104);
NEWCONN_AT(Synchan_type, activation, normalize_weights, 106);
NEWCONN_AT(Synchan_type, activation, time_last_event, 112);
NEWCONN_AT(Synchan_type, activation, hsolve, 120);
NEWCONN_AT(Synchan_type, activation, solve_index, 128);
NEWCONN_AT(Synchan_type, activation, synapse_size, 132);
NEWCONN_AT(Synchan_type, activation, event_buffer_size, 136);
NEWCONN_AT(Synchan_type, activation, pending_events, 140);
NEWCONN_AT(Synchan_type, activation, FreeSynapticEvents, 144);
NEWCONN_AT(Synchan_type, activation, PendingSynapticEvents, 152);
NEWCONN_AT(Synchan_type, activation, nodes_per_synapse, 160);
NEWCONN_AT(Synchan_type, activation, list_alloced, 164);
NEWCONN_AT(Synchan_type, activation, allocednodes, 166);
NEWCONN_AT(Synchan_type, activation, synapse, 168);
NEWCONN_AT(Synapse_type, mi, weight, 8);
NEWCONN_AT(Synapse_type, mi, delay, 12);
#undef NEWCONN_AT
#pragma GCC diagnostic pop
static_assert(sizeof(short) == 2 && sizeof(int) == 4 && sizeof(float) == 4, "field widths");
