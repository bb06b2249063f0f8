// Records of the diskio library: the diskio element (one data file opened
// through the file-format layer), the variable element (one variable of that
// file) and the metadata element (one attribute of the file or of a
// variable). The field-table generator reads this file.
#pragma once

#include "kernel/basic_struct.h"
#include "tables/olf/olf_struct.h"

struct Absff_Diskio_Interface;
struct Absff_Variable_Interface;
struct Absff_Metadata_Interface;

struct Kor_Diskio_Type : element_type {
  char* filename;
  char* fileformat;             // canonical format name after CREATE: "FMT1" or "netcdf"
  short is_open;                // copies of the file record's flags
  short is_writable;
  char accessmode;              // 'r' or 'w'
  Absff_Diskio_Interface* adi;  // the file record; owned
  Absff_Variable_Interface* coordi;  // the time coordinate "SimulationTime"; owned; none for FMT1
  long start_time_index[1];     // frame the next PROCESS writes or reads
  float currenttime;            // the element's own time, s (simulation units)
  float** val;                  // nx rows of ny values: the frame last read
  Absff_Variable_Interface** autoSAVEavi;   // ny records of the automatic variables
  int nx;
  int ny;
  short valsallocated;
  short append;
  Absff_Metadata_Interface** autoSAVEamdi;  // ny records of the automatic positions
  interpol_struct* xpts;        // positions of the saved elements, entry j for column j
  interpol_struct* ypts;
  interpol_struct* zpts;
  float start_time;             // time of frame 0
  float dt;                     // time between frames
  float time_offset;            // read mode without a time coordinate: simulation time of frame 0
  int datatype;
  int header_size;
  short leave_open;
  short flush;
  short already_reset;
  // Bookkeeping of the handler, hidden from scripts.
  int messages_changed;         // SAVE messages added or deleted since the last rebuild
  int messages_deleted;         // SAVE messages deleted since the last write-mode RESET
};

struct Kor_Variable_Type : element_type {
  int size;
  char* datatype;
  char* value;                  // never stored: SET and SHOW go to the file
  double input;                 // the time to look up
  double output;
  Absff_Variable_Interface* avi;     // owned
  Absff_Variable_Interface* coordi;  // coordinate of the first dimension; owned
  long start_time_index[1];
};

struct Kor_Metadata_Type : element_type {
  int size;
  char* datatype;
  char* value;                  // never stored: SET and SHOW go to the file
  Absff_Metadata_Interface* amdi;  // owned
};
