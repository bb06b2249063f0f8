// The toolconn library: volume_connect, the three-dimensional counterpart of
// region_connect, with ellipsoid or box volumes.
#pragma once

#include "kernel/kernel.h"

// One volume of a mask list.
struct volume_mask_type {
  short type;  // 1 selects; any other value excludes
  short box;   // 1: box test; 0: ellipsoid test
  float cx;
  float cy;
  float cz;
  float rx;    // ellipsoid: semi-axes; box: half-widths
  float ry;
  float rz;
};

// Reads the count at argv[*index] and that many groups of seven words
// (type cx cy cz rx ry rz), all with the box flag. A new array (caller
// frees; never empty, so a count of 0 still gives one) with *index past the
// last group; null after the error when the words run short (*index unchanged).
volume_mask_type* GetVolMaskFromArgv(int* count, int* index, int argc, char** argv, int box);
int IsElementWithinVolume(Element* element, volume_mask_type* masks, int count);
int IsElementWithinVolumeRel(Element* element, volume_mask_type* masks, int count, float x, float y, float z);

void do_volume_connect(int argc, char** argv);  // volume_connect "void"
