// A test-only object type for the field-access tests: a field of every kind
// the field tables read and write, behind the element header.
#pragma once

#include "kernel/basic_struct.h"

struct fieldtest_inner_type {
  double a;
  int arr[4];
};

struct fieldtest_type : element_type {
  float f;
  double d;
  int i;
  short s;
  char* str;
  PFI func;
  float m[2][3];
  float* table;          // ntable values, owned by the test
  int ntable;
  fieldtest_inner_type inner;
  fieldtest_inner_type* ptr;
  unsigned char uc;
  unsigned short us;
  char c;
  long other;            // a type that has no text form
  float ro;              // read-only for scripts
  float hid;             // hidden from scripts
};
