// Event-buffer records: the ring layout every object type of class "buffer"
// begins with, and the passive buffer that multistep integration keeps its
// history in.
#pragma once

#include "kernel/basic_struct.h"

struct event_type {
  float time;        // simulation time of the event
  double magnitude;
};

struct buffer_type : element_type {
  float tmin;        // minimum age before a full WRAP ring may overwrite an event
  int size;          // capacity in events; 0 = no array yet
  int current;       // index of the current event
  int start;         // index of the empty marker slot; the oldest event is at start+1
  int end;           // index of the newest event
  int event_size;    // bytes of one event record
  event_type* event; // the ring, owned by the element
};

struct passive_type : buffer_type {
};

using Event = event_type;
using Buffer = buffer_type;
