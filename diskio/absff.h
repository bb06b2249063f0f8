// The abstract file-format layer: a data file seen as named variables
// (typed arrays over named dimensions) and named attributes (typed value
// lists of the file or of one variable), behind three records whose
// operation slots a concrete back end fills in when it builds them. The
// diskio, variable and metadata elements and the plotting command write and
// read data files through these records only, without knowing the format.
//
// Records are plain zero-initialised blocks (calloc/free): a back end's
// record begins with the layer's record and adds its own state after it.
// Slots answer -1 (NULL for records and texts) for failure; texts handed
// out are fresh heap copies the caller frees.
#pragma once

#include <cstdint>
#include <functional>

// ---- value types --------------------------------------------------------------------------
enum : int {
  ABSFF_UINT8 = 0,
  ABSFF_INT8 = 1,
  ABSFF_UINT16 = 2,
  ABSFF_INT16 = 3,
  ABSFF_UINT32 = 4,
  ABSFF_INT32 = 5,
  ABSFF_UINT64 = 6,
  ABSFF_INT64 = 7,
  ABSFF_FLOAT32 = 8,
  ABSFF_FLOAT64 = 9,
  ABSFF_UCHAR8 = 10,
  ABSFF_CHAR8 = 11,
  ABSFF_CHAR16 = 12,  // named, accepted by no operation
  ABSFF_STRING = 13,  // one text pointer per value
  ABSFF_NTYPES = 14,
};

// The type names by code ("uint8" ... "string").
extern const char* const name2type[ABSFF_NTYPES];
// Bytes of one value of a type; 0 for char16 and codes outside 0 .. 13.
int Absff_TypeWidth(int type);

// The formats by index.
enum : int { ABSFF_FMT1 = 0, ABSFF_NETCDF = 1, ABSFF_NFORMATS = 2 };
struct NameNumber {
  const char* name;
  int number;
};
extern const NameNumber name2number[ABSFF_NFORMATS];

struct Absff_Diskio_Interface;
struct Absff_Variable_Interface;
struct Absff_Metadata_Interface;

struct Absff_VariableShape {
  int ndims;
  char** dimnames;     // ndims names
  int64_t* dimsizes;   // current length of each dimension
  signed char* dimflags;  // -1: the record (unlimited) dimension; 0: fixed
};

using AbsffFile = Absff_Diskio_Interface;
using AbsffVar = Absff_Variable_Interface;
using AbsffAttr = Absff_Metadata_Interface;

// One per open file.
struct Absff_Diskio_Interface {
  char* path;
  short is_open;
  short is_writable;   // opened in mode 'w' or 'a'; attribute setters need it
  int natts;
  char** attnames;     // names of the file's attributes, each its own heap text
  int nvars;
  char** varnames;

  AbsffAttr* (*ConstructGlobalAttr)(AbsffFile*, const char* name, int type, int64_t count);
  AbsffVar* (*ConstructVar)(AbsffFile*, const char* name, int type, Absff_VariableShape* shape);
  int (*FlushFile)(AbsffFile*);
  int (*DestructFile)(AbsffFile*);
  int (*FreeChildInterface)(AbsffFile*, void* child);
  int (*DestructChildInterfaces)(AbsffFile*);
  int (*IsCoordVar)(AbsffFile*, const char* name);
  AbsffVar* (*ConstructCoordVar)(AbsffFile*, const char* dimension);
  int (*SetFile)(AbsffFile*, const char* path, char mode);
  int (*ResetDataOffset)(AbsffFile*);
  int (*ResetFile)(AbsffFile*);
  int (*CloseFile)(AbsffFile*);
  int (*BufferLabel)(AbsffFile*, const char* text);
  int (*BufferStartTime)(AbsffFile*, double);
  int (*BufferDt)(AbsffFile*, double);
  int (*BufferFrameSize)(AbsffFile*, int);
  int (*BufferDatatype)(AbsffFile*, int);
  float (*GetStartTime)(AbsffFile*);
  float (*GetDt)(AbsffFile*);
  int (*GetDataType)(AbsffFile*);
  int (*GetHeaderSize)(AbsffFile*);
  int (*SetAppendMode)(AbsffFile*, short);
  int (*SetMetadataInterface)(AbsffFile*, int index, AbsffAttr*);
  int (*SetMetadataValues)(AbsffFile*, int index, void* data, int64_t start, int64_t count);
  int (*SetVariableInterface)(AbsffFile*, int index, AbsffVar*);
  int (*SetVariableValues)(AbsffFile*, int index, void* data, int64_t* start, int64_t* count);
  int (*FillAllVariableValues)(AbsffFile*);
  int (*FillVariableValues)(AbsffFile*, int index);
  int (*OpenFile)(AbsffFile*, const char* path, char mode);
  int (*GatherFileInfo)(AbsffFile*);
  char* (*CreateIndexedName)(AbsffFile*, const char* base, int index);
  char* (*RecreateNameAndIndex)(AbsffFile*, char* stored, int* index);
  int (*Spare)(AbsffFile*);
};

// One per variable in use; the owning element keeps the name.
struct Absff_Variable_Interface {
  AbsffFile* file_interface;
  int natts;
  char** attnames;
  Absff_VariableShape* var_shape;  // owned; NULL when none is set
  int value_type;

  int (*CreateVar)(AbsffVar*, const char* name, int type, Absff_VariableShape* shape);
  AbsffAttr* (*ConstructLocalAttr)(AbsffVar*, const char* name, int type, int64_t count);
  int (*SetVarShape)(AbsffVar*, Absff_VariableShape*);
  int (*SetVarType)(AbsffVar*, int);
  int (*SetVarValues)(AbsffVar*, void* data, int64_t* start, int64_t* count);
  int (*SetVarValuesFromString)(AbsffVar*, char** texts, int64_t* start, int64_t* count);
  Absff_VariableShape* (*GetVarShape)(AbsffVar*);
  int (*GetVarType)(AbsffVar*);
  long (*GetVarTypeSize)(AbsffVar*);
  int (*GetVarValues)(AbsffVar*, void* data, int64_t* start, int64_t* count);
  int (*GetVarValuesAsString)(AbsffVar*, char** texts, int64_t* start, int64_t* count);
  int64_t fast_index;  // where the next resuming lookup starts; -999: past the end
  long (*GetVarIndexForInput)(AbsffVar*, const char* text);
  long (*FastGetVarIndexForInput)(AbsffVar*, const char* text);
  void (*ResetFastVarIndexForInput)(AbsffVar*);
  int (*IsVarName)(AbsffVar*, const char* name);
  int (*RenameVar)(AbsffVar*, const char* name);
  int (*DeleteVar)(AbsffVar*);
  int (*FlushVar)(AbsffVar*);
  int (*FreeChildAttrInterface)(AbsffVar*, AbsffAttr*);
  int (*DestructVar)(AbsffVar*);
};

// One per attribute in use.
struct Absff_Metadata_Interface {
  AbsffFile* file_interface;
  AbsffVar* variable_interface;  // NULL for an attribute of the file
  void* values;                  // value_count values of value_type; owned
  int value_type;
  int64_t value_count;

  int (*CreateAttr)(AbsffAttr*, int type, int64_t count);
  int (*SetAttrType)(AbsffAttr*, int type);
  int (*SetAttrSize)(AbsffAttr*, int64_t count);
  int (*SetAttrValues)(AbsffAttr*, void* data, int64_t start, int64_t count);
  int (*SetAttrValuesFromString)(AbsffAttr*, char** texts, int64_t start, int64_t count);
  int (*GetAttrType)(AbsffAttr*);
  long (*GetAttrSize)(AbsffAttr*);
  int (*GetAttrValues)(AbsffAttr*, void* data, int64_t start, int64_t count);
  int (*GetAttrValuesAsString)(AbsffAttr*, char** texts, int64_t start, int64_t count);
  int (*RenameAttr)(AbsffAttr*, const char* name);
  int (*DeleteAttr)(AbsffAttr*);
  int (*FlushAttr)(AbsffAttr*);
  int (*DestructAttr)(AbsffAttr*);
};

// ---- the layer --------------------------------------------------------------------------
// The factory: a new open file record of the named format (or of the format
// the file or the mode implies); *format becomes a fresh copy of the
// canonical name of the format tried last.
AbsffFile* Absff_CreateDiskio_Interface(const char* path, char mode, char** format);
int Absff_MapToConcreteFormat(const char* name);
int Absff_DeduceFormatInterface(const char* path);
// A back end that knows a file for its own but refuses it (a damaged
// header) prints its reason and notes the refusal here. The factory then
// tries no other format, and a caller that sees Absff_Refused() after a
// failed factory call adds no message of its own: the file is reported
// once. The factory clears the note as it starts.
void Absff_NoteRefusal();
bool Absff_Refused();
int Absff_DestructDiskio(AbsffFile* file);
int Absff_IsA(const char* path);
AbsffFile* Absff_ConstructDiskio(const char* path, char mode);
// The notices of the format libraries, printed once at start-up.
void Absff_PrintNotices();

// One column of a data file as plot points, every skip-th value: add gets
// the time ("%g", from the file's SimulationTime coordinate, else its start
// time and step) and the value plus offset ("%g"). A file with a time
// coordinate holds it first, so its cell 0 is the variable after it. 1 when
// read, -1 when the file has no such cell, 0 when the file or the column
// cannot be read (a step below 1 is refused before the file is opened).
// Registered in the function registry under these names.
using AbsffPointSink = std::function<void(const char* x, const char* y)>;
int Absff_ReadColumn(const char* path, int cell, int skip, float offset, const AbsffPointSink& add);
// Releases what Absff_ReadColumn opened: the time variable, the data
// variable (handed back to the file), then the file's children and the file.
void Absff_ReleaseColumn(AbsffFile* file, AbsffVar* time, AbsffVar* data);

// Format tables by index.
using AbsffIsA = int (*)(const char* path);
using AbsffConstructor = AbsffFile* (*)(const char* path, char mode);
extern const AbsffIsA Absff_Format_IsA[ABSFF_NFORMATS];
extern const AbsffConstructor Absff_ConstructDiskio_Interface[ABSFF_NFORMATS];

// The stored name of an indexed element and its inverse, shared by the back
// ends: "base" for index 0, else "base-_index".
char* Absff_CreateIndexedName(const char* base, int index);
char* Absff_RecreateNameAndIndex(char* stored, int* index);

// ---- base operations on attributes -----------------------------------------------------------
int Absff_CreateMetadata(AbsffAttr* attr, int type, int64_t count);
int Absff_SetMetadataType(AbsffAttr* attr, int type);
int Absff_SetMetadataSize(AbsffAttr* attr, int64_t count);
int Absff_SetMetadataValues(AbsffAttr* attr, void* data, int64_t start, int64_t count);
int Absff_SetMetadataValuesFromString(AbsffAttr* attr, char** texts, int64_t start, int64_t count);
int Absff_GetMetadataType(AbsffAttr* attr);
long Absff_GetMetadataSize(AbsffAttr* attr);
int Absff_GetMetadataValues(AbsffAttr* attr, void* data, int64_t start, int64_t count);
int Absff_GetMetadataValuesAsString(AbsffAttr* attr, char** texts, int64_t start, int64_t count);
int Absff_DestructMetadata(AbsffAttr* attr);

// ---- base operations on variables ------------------------------------------------------------
int Absff_SetVariableShape(AbsffVar* var, Absff_VariableShape* shape);
void Absff_FreeVariableShape(Absff_VariableShape** shape);
int Absff_SetVariableType(AbsffVar* var, int type);
Absff_VariableShape* Absff_GetVariableShape(AbsffVar* var);
int Absff_GetVariableType(AbsffVar* var);
long Absff_GetVariableTypeSize(AbsffVar* var);
int Absff_SetVariableValuesFromString(AbsffVar* var, char** texts, int64_t* start, int64_t* count);
int Absff_GetVariableValuesAsString(AbsffVar* var, char** texts, int64_t* start, int64_t* count);
void Absff_ConvertVariableValueFromString(AbsffVar* var, const char* text, void* out);
long Absff_GetVariableIndexForInput(AbsffVar* var, const char* text);
long Absff_FastGetVariableIndexForInput(AbsffVar* var, const char* text);
void Absff_ResetFastVariableIndexForInput(AbsffVar* var);
int Absff_DestructVariable(AbsffVar* var);

// ---- value utilities ---------------------------------------------------------------------------
void* Absff_AllocDefaultValues(int type, int64_t n);
void* Absff_ReallocDefaultValues(void* values, int type, int64_t n);
int Absff_CopyFromValues(void* dst, const void* src, int type, int64_t n, int64_t start, int64_t count);
int Absff_CopyToValues(void* dst, const void* src, int type, int64_t n, int64_t start, int64_t count);
Absff_VariableShape* Absff_ConstructDefaultShape(const char* name);
void Absff_DestructDefaultShape(Absff_VariableShape** shape);
char* Absff_CopyString(const char* text);
void Absff_FreeString(char* text);
float Absff_Atof(const char* text);
double Absff_Atod(const char* text);
int64_t Absff_Atol(const char* text);
// One value (value i of an array of the type) as a fresh text, and one text
// stored as value i; -1 / NULL for types without a text form.
char* Absff_ValueToString(const void* values, int type, int64_t i);
int Absff_StringToValue(void* values, int type, int64_t i, const char* text);
