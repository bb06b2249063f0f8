// Test-only element layouts for the interface library's tests: a widget
// element (the fields every widget element begins with, a label, a script
// and a value) and the same layout for a gadget element.
#pragma once

#include "kernel/basic_struct.h"

struct zatest_type : element_type {
  char* widget;
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
  char* label;
  char* script;
  char* value;
  short nested;
};

// A sample source for the fast plot's tests: value arrays of both kinds the
// plot reads, in the record, the count and index its messages take, and
// arrays of its own whose length nothing registers.
struct fpsource_type : element_type {
  double y[8];
  double x[8];
  short s[8];
  float f;
  double count;
  double index;
  double* heap;
  short* sheap;
};
