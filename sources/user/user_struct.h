// Records of the user library: the pulse generator and the PID controller.
#pragma once

#include "kernel/basic_struct.h"

// Up to two rectangular pulses per cycle on a baseline; times in simulation
// time units.
struct pulsegen_type : element_type {
  double output;
  float level1;
  float width1;
  float delay1;       // from the start of the cycle
  float level2;
  float width2;
  float delay2;       // from the start of pulse 1
  float baselevel;
  float trig_time;    // last trigger or gate opening; -1 after RESET: none yet
  short trig_mode;    // 0 free run, 1 external trigger, 2 external gate
  short previous_input;
};

// output = gain (e + tau_d de/dt + (1/tau_i) integral e), e = cmd - sns,
// bounded by +-saturation.
struct PID_type : element_type {
  double cmd;         // the set point
  double sns;         // the sensed value
  double output;
  float gain;
  float tau_i;        // integral time
  float tau_d;        // derivative time
  float saturation;
  double e;
  double e_integral;
  double e_deriv;
  double e_previous;
};
