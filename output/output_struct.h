// Records of the output library. The field-table generator reads this file
// and registers the records in the order they appear here.
//
// Every file object begins with the seven file fields of output_file_type.
// Fields after a record's documented ones (write_error, header_written,
// header_count) are the library's own bookkeeping, hidden from scripts.
#pragma once

#include "kernel/basic_struct.h"
#include "output/file_fields.h"

struct output_data_type;
typedef char* (*OutputDataFunc)(output_data_type*);

// One value that print_out prints.
struct output_data_type {
  Element* element;        // the element the value belongs to
  float x;                 // that element's position when the record was made
  float y;
  float z;
  float* dataptr;          // address of the value, read by datatype
  short datatype;          // value-type code: 1 char, 2 short, 3 int, 4 float, 5 double
  short datasize;          // bytes of the value, as the caller gave it
  OutputDataFunc data_func;  // when set: returns the value's address instead of dataptr
  output_data_type* next;
};

struct output_type : element_type {
  short datatype;
  short datasize;
  short mixed_data;
  output_data_type* data;  // first record of the list
};

// disk_out and par_disk_out: FMT1 files.
struct file_type : output_file_type {
  short write_error;       // 1 after a failed write: nothing more is written until RESET
  short header_written;    // 1 once a set-up has written the header
  int header_count;        // the variable count in that header
};

// xviewdata: grid frames behind a 16-byte header.
struct xviewfile_type : output_file_type {
  int xmax;                // not used by the handler; the grid width goes into the file
  short write_error;
  short header_written;
  int header_count;
};

// asc_file and par_asc_file: text columns.
struct ascfile_type : output_file_type {
  char* float_format;      // the one floating conversion every number is written with
  short notime;            // nonzero: no time column
  short write_error;
};

// res_asc_file: text columns thinned by time and value resolution.
struct res_ascfile_type : output_file_type {
  char* float_format;
  float time_res;          // simulation time units
  float value_res;
  double last_time;        // simulation time of the last line written
  int nvalues;             // value columns: SAVE messages counted at RESET
  double* last_values;     // nvalues values of the last line, then nvalues of scratch row
  short write_error;
};

// spikehistory: one line per spike received.
struct spikehistory_type : output_file_type {
  char* float_format;      // not read by the handler
  short ident_toggle;      // 0: name the sender by message number; else by its path
  short write_error;
};

// Field tables only; no object type of this library uses them.
struct oldgraph_type : element_type {
  short overlay;
  float xoffset;
  float yoffset;
  short last_plot;
  short phase_plot;
};

struct oldxview_type : element_type {
  short datatype;
  short datasize;
  short mixed_data;
  output_data_type* data;
  int ndata;
  int plotnum;
  int display_mode;
  int color;
};

struct script_output_type : element_type {
  char* command;           // the command line run on every step
  int argc;                // its words
  char** argv;
};
