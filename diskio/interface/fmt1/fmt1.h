// The FMT1 back end of the file-format layer: an FMT1 file (label, start
// time, step, N, data type, N position records, frames of N float32 values)
// seen as N frame variables "autoSAVE_diskio[-_i]" over the record
// dimension "SimulationTime" and N position attributes
// "auto3-DPosSAVE_diskio[-_i]" of three float32 each. Values are kept in
// memory; a flush writes them, a fill reads them.
#pragma once

#include <cstdio>

#include "diskio/absff.h"

constexpr const char* FMT1_VARNAME = "autoSAVE_diskio";
constexpr const char* FMT1_ATTNAME = "auto3-DPosSAVE_diskio";
constexpr const char* FMT1_DIMNAME = "SimulationTime";

struct FMT1_Diskio_Interface : Absff_Diskio_Interface {
  FILE* stream;
  char* hdr_label;          // label of the next header write; owned
  float hdr_start_time;
  float hdr_dt;
  int hdr_nvalues;          // N of the header
  int hdr_datatype;
  float* frame_buffer;      // one frame
  int frame_buffer_size;    // values it has room for
  AbsffAttr** position_attrs;  // position attribute i; owned
  AbsffVar** frame_vars;       // frame variable i; owned
  int table_size;           // entries of both tables
  long long write_offset;   // byte position of the next header write
  int frames_written;       // frames already in the file
  short append_mode;        // nonzero: a flush keeps a header the file has
};

struct FMT1_Variable_Interface : Absff_Variable_Interface {
  void* value_buffer;       // values along SimulationTime in the variable's type; owned
  int64_t capacity;         // values value_buffer has room for
  short values_changed;
};

struct FMT1_Metadata_Interface : Absff_Metadata_Interface {
  short values_changed;     // differs from the file: the next header write stores it
};

// Entry points.
AbsffFile* FMT1_ConstructFile(const char* path, char mode);
int FMT1_IsA(const char* path);
void FMT1_Funcinit_Diskio(AbsffFile* file);
void FMT1_Funcinit_Variable(AbsffVar* var);
void FMT1_Funcinit_Metadata(AbsffAttr* attr);

// File slots used directly by tests and the elements.
int FMT1_OpenFile(AbsffFile* file, const char* path, char mode);
int FMT1_GatherFileInfo(AbsffFile* file);
int FMT1_FlushFile(AbsffFile* file);
int FMT1_DestructFile(AbsffFile* file);
int FMT1_DestructChildInterfaces(AbsffFile* file);
int FMT1_FillAllVariableValues(AbsffFile* file);
int FMT1_FillVariableValues(AbsffFile* file, int index);

// Variables and attributes.
AbsffVar* FMT1_ConstructVar(AbsffFile* file, const char* name, int type, Absff_VariableShape* shape);
int FMT1_CreateVar(AbsffVar* var, const char* name, int type, Absff_VariableShape* shape);
int FMT1_SetVarValues(AbsffVar* var, void* data, int64_t* start, int64_t* count);
int FMT1_GetVarValues(AbsffVar* var, void* data, int64_t* start, int64_t* count);
int FMT1_DestructVar(AbsffVar* var);
// 1 when the file keeps `child` (a variable or attribute record) in its
// frame or position tables, which free it with the file.
int FMT1_Registered(AbsffFile* file, const void* child);
AbsffAttr* FMT1_ConstructGlobalAttr(AbsffFile* file, const char* name, int type, int64_t count);
int FMT1_CreateAttr(AbsffAttr* attr, int type, int64_t count);
int FMT1_SetAttrType(AbsffAttr* attr, int type);
int FMT1_SetAttrSize(AbsffAttr* attr, int64_t count);
int FMT1_SetAttrValues(AbsffAttr* attr, void* data, int64_t start, int64_t count);
int FMT1_DestructAttr(AbsffAttr* attr);
int FMT1_FlushMetadataValues(AbsffAttr* attr);

// Type maps: layer code to the back end's code 1 .. 6 (-100: not
// supported) and back (-1 for other numbers).
int Abs_Type_To_fmt1_type(int type);
int fmt1_type_To_Abs_Type(int code);
void* FMT1_Convert_To_fmt1_type(void* values, int type, int64_t n);

// Probes and primitives on an open stream.
int FMT1_CheckHeader(FILE* stream);
int FMT1_ReadHeader(FILE* stream);
int FMT1_GetHeaderSize(FILE* stream);
int FMT1_GetFrameSize(FILE* stream);
int FMT1_GetDataType(FILE* stream);
int FMT1_Get_FrameSize(AbsffFile* file);
int FMT1_inquire(FILE* stream, char* dimname, int* nvars, int* natts, int* frames);
int FMT1_varinq(FILE* stream, const char* name, int* type, int* ndims, int* natts);
int FMT1_attinq(FILE* stream, const char* name, int* type, int* count);
// Fresh heap texts (the caller frees them); -1 / NULL on failure.
char* FMT1_varname(FILE* stream, int i);
char* FMT1_attname(FILE* stream, int i);
int FMT1_attget(FILE* stream, const char* name, int type, void* buffer);
int FMT1_attput(FILE** stream, int code, int64_t count, const void* data);
int FMT1_varget(FILE* stream, const char* name, int64_t, int64_t, int64_t count, void* buffer);
int FMT1_varput(FILE** stream, int code, int64_t count, const void* data);
