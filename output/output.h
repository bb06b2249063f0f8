// The output library: object types that write what their SAVE messages
// carry to FMT1 files, xview grid files, text columns or the terminal, run a
// script command per step or log spikes, and the asciidata command that
// turns the binary files into text.
#pragma once

#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "output/output_struct.h"

// Action numbers of the output library (FLUSH shares 1001 with the diskio
// library's FLUSH and the synaptic library's RESETBUFFER).
enum : int {
  FLUSH = 1001,
  OUT_OPEN = 1002,
  OUT_WRITE = 1003,
};

// Message numbers.
enum : int {
  OUTPUT_SAVE = 0,        // SAVE: "data", or "index" and "data" for the par_ objects
  OUTPUT_SPIKESAVE = -1,  // SPIKESAVE of spikehistory: an event message without slots
};

// ---- value-type codes of FMT1 and xview headers -------------------------------------
// 1 char, 2 short, 3 int, 4 float (the code every writer writes), 5 double.
constexpr int FMT1_FLOAT = 4;
int DataSize(int code);                 // bytes; 0 for an unknown code
const char* TypeIntToStr(int code);     // "" for an unknown code
int TypeStrToInt(const char* name);     // 0 for null or an unknown name

// The FMT1 header: an 80-byte label beginning "FMT1", start time, dt, the
// variable count and the value-type code; 12 bytes of x, y, z per variable
// follow it.
constexpr int FMT1_LABEL_SIZE = 80;
constexpr int FMT1_HEADER_SIZE = 96;    // without the positions

// ---- the output file cycle -------------------------------------------------------
// 1 when the stream is open (already, or now with stdio mode "w" or "a");
// 0 after reporting "unable to open file".
int OpenOutputFile(output_file_type* file, const char* mode);
// Closes an open stream. Returns 0, or EOF when the close failed to write
// what the stream still held.
int CloseOutputFile(output_file_type* file);
// CloseOutputFile unless leave_open.
int ConditionalCloseOutputFile(output_file_type* file);
// The path written to: filename, or the element's name.
const char* OutputFileName(output_file_type* file);

// Write-error bookkeeping: every writer calls WriteCheck after a row or a
// frame and CloseChecked in place of the close calls. On the first failure
// of a stream (a full disk, a removed device) the error is reported once,
// the stream is closed and *write_error is set; a writer whose
// *write_error is set writes nothing until the next RESET clears it.
bool WriteCheck(output_file_type* file, short* write_error);
void CloseChecked(output_file_type* file, short* write_error, bool conditional);

// RESET of every file writer: the set-up armed unless append, and a write
// error forgotten.
template <class F>
void RearmOutputFile(F* file) {
  if (!file->append) file->initialize = 1;
  file->write_error = 0;
}
// PROCESS of every file writer, which writes nothing after a write error:
// setup(file) where armed, the file opened for appending, write(file), and
// the close unless leave_open (a failed write has closed it already).
template <class F, class Setup, class Write>
void AppendToOutputFile(F* file, Setup setup, Write write) {
  if (file->write_error) return;
  if (file->initialize) setup(file);
  if (file->write_error || !OpenOutputFile(file, "a")) return;
  write(file);
  if (WriteCheck(file, &file->write_error)) return;
  CloseChecked(file, &file->write_error, true);
}

// The number of incoming SAVE messages (type 0).
int CountSaveMsgs(Element* element);

// float_format: 1 when the text is a printf format with exactly one
// floating conversion (e, E, f, F, g, G, a, A with flags, a width and a
// precision written in digits, and an optional l) and otherwise only text
// and "%%".
bool IsOneFloatConversion(const char* format);
// SET of float_format: a valid format replaces the old (owned) one, an
// invalid one is refused with an error and the old one kept. 1 when the
// field was float_format (the kernel then stores nothing), else 0.
int SetFloatFormat(Element* element, char** float_format, Action* action, const char* handler);

// The growable process-wide scratch rows of par_disk_out (float) and
// par_asc_file (double): room for index (16 entries first, then doubling).
// Null after reporting when index is not a usable position (below 0, not a
// number, too large) or memory runs out.
float* ParFloatRow(Element* element, double index, int* position, const char* handler);
double* ParDoubleRow(Element* element, double index, int* position, const char* handler);

// Slot i of a SAVE message, read where the value lies now. A slot that
// reads a source's table entry (MSG_ROUTED) follows the table when it has
// been made anew; false when the source no longer holds the value (a table
// made smaller), with *v 0. Every other slot is read the plain way, behind
// one flag test.
inline bool SaveSlotValue(Msg* m, int i, double* v) {
  if (CurrentSlotValue(m, i, v)) return true;
  *v = 0.0;
  return false;
}

// The value a column gets: 0 for a value its source no longer holds, so
// the line keeps one column per message.
inline double SaveValue(Msg* m, int i) {
  double v = 0.0;
  SaveSlotValue(m, i, &v);
  return v;
}

// ---- handlers ----------------------------------------------------------------------
int PrintOutput(Element* element, Action* action);
int FileOutput(Element* element, Action* action);
int ParFileOutput(Element* element, Action* action);
int XviewFileOutput(Element* element, Action* action);
int ScriptOutput(Element* element, Action* action);
int AscFileOutput(Element* element, Action* action);
int ParAscFileOutput(Element* element, Action* action);
int ResAscFileOutput(Element* element, Action* action);
int SpikeHistory(Element* element, Action* action);

// ---- the set-up and row writers -------------------------------------------------------
void SetupFile(file_type* file);
void WriteOutput(output_file_type* file);   // one float32 per SAVE message "data"
void ParWriteOutput(file_type* file);
void SetupXviewFile(xviewfile_type* file);
// Truncates the file and disarms the set-up; writes nothing.
void AscSetupFile(output_file_type* file, short* write_error);
// The same, with the record's own write_error.
template <class F>
void AscSetupOwnFile(F* file) {
  AscSetupFile(file, &file->write_error);
}
void AscWriteOutput(ascfile_type* file);
void ParAscWriteOutput(ascfile_type* file);
void ResAscWriteOutput(res_ascfile_type* file);

// ---- print_out lists ------------------------------------------------------------------
output_data_type* AssignOutputData(output_type* output, Element* element, char* address, int datatype,
                                   int datasize);
int AddOutputData(output_type* output, output_data_type* record);
int CountOutputData(output_data_type* record);
int DeleteOutputData(output_type* output);
int DeleteOutput(output_type* output);
void do_delete_output_data(int argc, char** argv);  // (no command word)

// ---- reading routines ------------------------------------------------------------------
void do_read_header(int argc, char** argv);  // (no command word)
// The positions of an FMT1 file: N triples of float32 x, y, z in *positions
// (the caller frees them with free) and N in *count. 1, or 0 on failure.
int ViewGetCoordRoutine(const char* path, float** positions, int* count);
// The N values of the frame at time (from the file's start) into values.
int ViewGetValuesRoutine(const char* path, float* values, float time);

// asciidata file-name -time t -cell cell -gain g -old -xy -skip n -header
void do_ascii_convert(int argc, char** argv);  // asciidata "void"

// Per-handler debug flags, set by debugfunc.
extern int DEBUG_FileOutput, DEBUG_ParFileOutput, DEBUG_XviewFileOutput, DEBUG_AscFileOutput,
    DEBUG_ParAscFileOutput, DEBUG_ResAscFileOutput, DEBUG_SpikeHistory, DEBUG_ScriptOutput;

void LIBRARY_output();
void DATA_output();
void STARTUP_output();
