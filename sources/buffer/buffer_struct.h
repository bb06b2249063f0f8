// Records of the buffer library: event-buffer elements that generate, play
// back or store trains of (time, magnitude) events. Each begins with the
// kernel's ring (buffer_type); field order and widths are fixed (the cell
// reader sets spike_type's thresh in place).
#pragma once

#include "kernel/buffer_struct.h"

// A bare value, without element header; no object type uses it.
struct variable_type {
  float value;
};

struct random_type : buffer_type {
  float state;        // amplitude of the last event
  float rate;         // events per unit of simulation time
  float max_amp;
  float min_amp;
  short reset;        // nonzero: INIT sets state to reset_value
  float reset_value;
};

struct playback_type : buffer_type {
  float state;        // magnitude of the event played last; 0 once it is past
};

struct periodic_type : buffer_type {
  float state;        // magnitude of the event played last
  float stime;        // simulation time at which the current cycle began
  float scale;        // factor on the stored event times
  short mode;         // 1: an event passed over late sets state to 0
};

struct spike_type : buffer_type {
  float state;        // output_amp in a step that fires, else 0
  float thresh;       // input at or above this fires
  float abs_refract;  // least time between two events
  float output_amp;
};

struct state_type : buffer_type {
  float state;
};

struct graded_type : buffer_type {
  float state;        // the last input value
  float baseline;
  float scale;        // 0 is taken as 1
  float rectify;      // nonzero: a negative output records no event
};

struct sigmoid_type : buffer_type {
  float input;
  float state;        // the output
  float gain;
  float amplitude;
  float thresh;
};

struct linear_type : buffer_type {
  float state;        // the last input value
  float gain;
  float thresh;
};

struct inject_type : buffer_type {
  float inject;
};
