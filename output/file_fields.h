// The seven file fields that every file object of the output library carries
// right after the element header, in this order and with this meaning: the
// open, set-up, write and close steps of output_file.cpp work on them for
// disk_out, par_disk_out, xviewdata, asc_file, par_asc_file, res_asc_file
// and spikehistory alike.
#pragma once

#include <cstdio>

#include "kernel/basic_struct.h"

struct output_file_type : element_type {
  char* filename;          // path of the file; null: the element's own name
  FILE* fp;                // the open stream, null when closed
  short is_open;           // 1 while fp is open
  short initialize;        // 1: the next PROCESS first sets the file up (truncates it)
  short leave_open;        // nonzero: keep the stream open between steps
  short append;            // nonzero: RESET does not arm the set-up
  short flush;             // nonzero: flush after every row or frame
};
