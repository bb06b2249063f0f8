// Records of the draw library: the element types that own a draw widget or
// one of its gadgets. Every pix element type begins with the fields of
// xpix_type, in this order, so that the routines shared by all of them
// (the pixflags setting, the callbacks) read them in place.
#pragma once

#include "kernel/basic_struct.h"

// A plain Pix gadget in the nearest draw element above.
struct xpix_type : element_type {
  char* widget;    // the gadget (hidden)
  char* fg;        // colour name or colour-scale index of the gadget's foreground
  char* script;    // commands run on the interface actions
  float tx;        // position of the gadget, world units (or pixels / percent by pixflags)
  float ty;
  float tz;
  char* value;     // the text scripts see as <v>
  int pixflags;    // the pix flag word, kept equal to the gadget's
};
