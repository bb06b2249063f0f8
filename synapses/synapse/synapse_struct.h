// Records of the synapse library: the connection object types of the
// projection scheme. They are records of a projection's connection list,
// never elements, and begin with the kernel's connection_type (target, next,
// weight, delay). synapse and defsynapse use connection_type itself.
#pragma once

#include "kernel/basic_struct.h"

struct synapseA_type : connection_type {
  float time;   // simulation time of the last event
  float state;  // magnitude of the last event
};

struct synapseB_type : connection_type {
  float time;       // simulation time of the last event
  float state;      // plastic part of the weight at that time
  float rate;       // decay rate of the plastic part, per simulation time unit
  float scale;      // fraction by which each event moves the plastic part towards maxweight
  float maxweight;  // the level the plastic part approaches
};

// Field tables only; no object type uses these.
struct connection_synapse_type : connection_type {
  short plastic_weight;
  short base_weight;
  unsigned char transient_weight;
  unsigned char state_age;
  short state;
  short activity_level;
};

struct synapseB1_type : connection_type {
  float state;
  float rate;
  float scale;
  float maxweight;
};

struct synapseC_type : synapseB_type {
  float orig_gmax;
};

struct rel_connection_synapse_type {
  short base_weight;
};
