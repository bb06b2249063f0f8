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

// Message numbers of the synaptic channels, spikegen and randomspike.
enum : int {
  SYNCHAN_VOLTAGE = 0,
  SYNCHAN_ACTIVATION = 1,
  SYNCHAN_RAND_ACTIVATION = 2,
  SYNCHAN_MOD = 3,
  SPIKE = -1,
  SPIKEGEN_INPUT = 0,
  SPIKEGEN_THRESH = 1,
  RANDOMSPIKE_RATE = 0,
  RANDOMSPIKE_MINMAX = 1,
};

// One region of a connect command's region list.
struct extended_mask_type {
  short type;              // 1 mask (selects), -1 hole (excludes)
  short shape;             // 0 box, 1 ellipse, 2 ellipsoid
  double x1;               // box: lower corner; ellipse, ellipsoid: centre
  double y1;
  double z1;
  double x2;               // box: upper corner; ellipse, ellipsoid: semi-axes
  double y2;
  double z2;
};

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

// A synapse of a Hebbian channel: Synapse_type's fields, then its
// presynaptic trace.
struct HebbSynapse_type {
  MsgIn* mi;
  float weight;
  float delay;             // s
  double X;                // first stage of the presynaptic trace
  double Y;                // second stage
  float pre_activity;      // Y pre_norm; peaks at 1 after one spike
  unsigned short spike_flags; // bit 0: a spike was delivered this step
};

// Synaptic channel whose weights follow a soft-bounded Hebbian rule. Its
// fields up to `synapse` are Synchan_type's, in the same order.
struct HebbSynchan_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double X;
  double Y;
  float tau1;
  float tau2;
  float gmax;
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
  float frequency;
  short nsynapses;
  short normalize_weights;
  double time_last_event;
  Element* hsolve;
  int solve_index;
  unsigned short synapse_size;
  int event_buffer_size;
  int pending_events;
  SynapticEventPtr FreeSynapticEvents;
  SynapticEventPtr PendingSynapticEvents;
  float nodes_per_synapse;
  short list_alloced;
  short allocednodes;
  HebbSynapse_type* synapse;
  float pre_tau1;          // s
  float pre_tau2;          // s
  float pre_thresh_lo;
  float pre_thresh_hi;
  double pre_xconst;
  double pre_yconst1;
  double pre_yconst2;      // s
  float pre_norm;          // 1/s
  float avg_Vm;            // V; smoothed postsynaptic potential
  float post_tau;          // s; 0: no smoothing
  double post_const;
  float post_thresh_lo;    // V
  float post_thresh_hi;    // V
  float post_scale;        // V
  float weight_change_rate; // 1/s
  float min_weight;
  float max_weight;
  short change_weights;
};

// A synapse of a facilitating channel.
struct Fac_Synapse_type {
  MsgIn* mi;
  float weight;
  float delay;             // s
  float fac;               // facilitation
  float depr;              // depression
};

// Synaptic channel with per-synapse facilitation and depression. Its fields
// up to `synapse` are Synchan_type's, in the same order.
struct fac_synchan_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double X;
  double Y;
  float tau1;
  float tau2;
  float gmax;
  double xconst1;
  double xconst2;
  double yconst1;
  double yconst2;
  float norm;
  float frequency;
  short nsynapses;
  short normalize_weights;
  double time_last_event;
  Element* hsolve;
  int solve_index;
  unsigned short synapse_size;
  int event_buffer_size;
  int pending_events;
  SynapticEventPtr FreeSynapticEvents;
  SynapticEventPtr PendingSynapticEvents;
  float nodes_per_synapse;
  short list_alloced;
  short allocednodes;
  Fac_Synapse_type* synapse;
  short fac_depr_on;
  float max_fac;           // < 0: no limit on the weight factor
  float fac_per_spike;
  float fac_tau;           // s; 0: no decay
  float fac_const;
  float depr_per_spike;
  float depr_tau;          // s; 0: no decay
  float depr_const;
};

// Graded synaptic transmission driven by presynaptic calcium currents.
struct SynG_type : element_type {
  float activation;
  double Ik;               // A
  double Gk;               // S
  float Ek;                // V
  double A;
  double B;                // 1/s
  double P;
  double C;
  double R;
  double Gbar;             // S
  double A1;
  double A2;
  double A3;               // 1/V
  double A4;               // V
  double A5;               // s
  double POWER;
};

// Electrical synapse between two filtered potentials.
struct SynE_type : element_type {
  float activation;
  double Ik;               // A
  double Gk;               // S
  float Ek;
  double TauPre;           // s
  double TauPost;          // s
  double Vpre;             // V
  double Vpost;            // V
  double Gbar;             // S
  double rectify;
};

// Voltage-dependent modulation factor with a time constant.
struct SynS_type : element_type {
  float activation;
  double Ik;
  double Gk;
  float Ek;
  double m_SynS;
  double A;
  double B;
  double C;                // 1/V
  double D;                // V
  double E;                // s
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
#define NEWCONN_SAME(type, field) \
  static_assert(offsetof(type, field) == offsetof(Synchan_type, field), #type "." #field " moved")
#define NEWCONN_PREFIX(type)                                                                      \
  NEWCONN_SAME(type, activation); NEWCONN_SAME(type, nsynapses); NEWCONN_SAME(type, synapse_size); \
  NEWCONN_SAME(type, event_buffer_size); NEWCONN_SAME(type, pending_events);                    \
  NEWCONN_SAME(type, FreeSynapticEvents); NEWCONN_SAME(type, PendingSynapticEvents);            \
  NEWCONN_SAME(type, nodes_per_synapse); NEWCONN_SAME(type, list_alloced);                      \
  NEWCONN_SAME(type, allocednodes); NEWCONN_SAME(type, synapse)
NEWCONN_PREFIX(HebbSynchan_type);
NEWCONN_PREFIX(fac_synchan_type);
NEWCONN_AT(HebbSynapse_type, mi, delay, 12);
NEWCONN_AT(Fac_Synapse_type, mi, delay, 12);
#undef NEWCONN_PREFIX
#undef NEWCONN_SAME
#undef NEWCONN_AT
#pragma GCC diagnostic pop
static_assert(sizeof(short) == 2 && sizeof(int) == 4 && sizeof(float) == 4, "field widths");
