// One node of a synaptic channel's pending spike-event queue (see
// synaptic_queue.cpp). Kept out of newconn_struct.h: the node has no field
// table of its own, and its first word packs a flag and an index.
#pragma once

struct SynapticEvent {
  // First node of an allocated block: found again when the pool is freed.
  unsigned short block_head : 1;
  // Index of the receiving synapse in the channel's synapse array.
  unsigned short synapse_index : 15;
  // Steps until delivery on the head of the pending list; on every other
  // pending node, steps after the node in front of it.
  unsigned int steps;
  SynapticEvent* next;
};

typedef SynapticEvent* SynapticEventPtr;

static_assert(sizeof(unsigned short) == 2 && sizeof(unsigned int) == 4, "queue node widths");
