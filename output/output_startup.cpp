// The output library's loader: field tables, the class output, the actions
// FLUSH, OUT_OPEN and OUT_WRITE, the nine output object types and the
// asciidata command.
//
// Beyond their documented actions the file objects answer COPY (a copy gets
// its own file name and format and starts closed) and the objects with a
// float_format answer SET (the format is checked before it is taken);
// spikehistory answers DELETE, so a stream kept open is closed with it.
#include <cstring>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "output/output.h"
#include "output_info.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

constexpr const char* kAuthor = "KORVALE output library, 2024";

#define FILE_BOOKKEEPING {"write_error", FIELD_HIDDEN}
#define FRAME_BOOKKEEPING FILE_BOOKKEEPING, {"header_written", FIELD_HIDDEN}, {"header_count", FIELD_HIDDEN}

const ObjectRow kOutputObjects[] = {
    {OBJECT_ROW("print_out", output_type, PrintOutput), {"output"}, {}, {}, {}, nullptr, kAuthor},
    {OBJECT_ROW("disk_out", file_type, FileOutput),
     {"output"},
     {{"RESET"}, {"PROCESS"}, {"DELETE"}, {"SAVE"}, {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"data"}}},
     {FRAME_BOOKKEEPING},
     nullptr,
     kAuthor,
     &DEBUG_FileOutput},
    {OBJECT_ROW("par_disk_out", file_type, ParFileOutput),
     {"output"},
     {{"RESET"}, {"PROCESS"}, {"DELETE"}, {"SAVE"}, {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"index", "data"}}},
     {FRAME_BOOKKEEPING},
     nullptr,
     kAuthor,
     &DEBUG_ParFileOutput},
    {OBJECT_ROW("xviewdata", xviewfile_type, XviewFileOutput),
     {"output"},
     {{"RESET"}, {"PROCESS"}, {"DELETE"}, {"SAVE"}, {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"data"}}},
     {FRAME_BOOKKEEPING},
     nullptr,
     kAuthor,
     &DEBUG_XviewFileOutput},
    {OBJECT_ROW("script_out", script_output_type, ScriptOutput),
     {"output"},
     {{"PROCESS"}, {"RESET"}, {"RECALC"}, {"SET"}, {"COPY"}, {"DELETE"}},
     {},
     {{"command", FIELD_READWRITE, "Command to execute when the object is scheduled"},
      {"argc", FIELD_READONLY, "Internal use only"},
      {"argv", FIELD_READONLY, "Internal use only"}},
     "executes a script command during a simulation\n",
     kAuthor,
     &DEBUG_ScriptOutput},
    {OBJECT_ROW("asc_file", ascfile_type, AscFileOutput),
     {"output"},
     {{"CREATE"},
      {"RESET"},
      {"PROCESS"},
      {"DELETE"},
      {"SAVE"},
      {"FLUSH"},
      {"OUT_OPEN"},
      {"OUT_WRITE"},
      {"SET"},
      {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"data"}}},
     {FILE_BOOKKEEPING},
     nullptr,
     kAuthor,
     &DEBUG_AscFileOutput},
    {OBJECT_ROW("par_asc_file", ascfile_type, ParAscFileOutput),
     {"output"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"DELETE"}, {"SAVE"}, {"FLUSH"}, {"SET"}, {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"index", "data"}}},
     {FILE_BOOKKEEPING},
     nullptr,
     kAuthor,
     &DEBUG_ParAscFileOutput},
    {OBJECT_ROW("res_asc_file", res_ascfile_type, ResAscFileOutput),
     {"output"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"DELETE"}, {"SAVE"}, {"SET"}, {"COPY"}},
     {{"SAVE", OUTPUT_SAVE, {"data"}}},
     {FILE_BOOKKEEPING},
     "asc_file that outputs points separated by at least\ntime_res (X-axis) or value_res (Y-axis)\n",
     kAuthor,
     &DEBUG_ResAscFileOutput},
    {OBJECT_ROW("spikehistory", spikehistory_type, SpikeHistory),
     {"output"},
     {{"RESET"}, {"EVENT"}, {"SAVE"}, {"FLUSH"}, {"DELETE"}, {"COPY"}, {"DELETEMSGIN"}},
     {{"SPIKESAVE", OUTPUT_SPIKESAVE, {}}},
     {FILE_BOOKKEEPING},
     "Records the simulation time and a neuron identification\nlabel into an ascii file each time a spike event is\n"
     "received.\n",
     kAuthor,
     &DEBUG_SpikeHistory},
};

#undef FILE_BOOKKEEPING
#undef FRAME_BOOKKEEPING

// The last line a res_asc_file keeps, and its scratch row: nvalues each.
long OutputExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  if (!info || !info->name || std::strcmp(info->name, "res_ascfile_type.last_values") != 0) return -1;
  const res_ascfile_type* f = reinterpret_cast<const res_ascfile_type*>(owner);
  return pointer && f->nvalues > 0 ? 2L * f->nvalues : 0;
}

const CommandRow kOutputCommands[] = {
    COMMAND_ROW("asciidata", do_ascii_convert, "void"),
};

}  // namespace

void STARTUP_output() {
  EnsureClass("output");
  AddAction("FLUSH", FLUSH);
  AddAction("OUT_OPEN", OUT_OPEN);
  AddAction("OUT_WRITE", OUT_WRITE);
  RegisterObjectTable(kOutputObjects);
  // A spike's log line reads nothing of the queues its other targets keep.
  RegisterHeldSendsBystander(SpikeHistory);
  AddCommandRows(kOutputCommands);
  AddPointerExtentFunc(OutputExtent);
}

void LIBRARY_output() {
  LibraryHeader("output", LibraryDate());
  DATA_output();
  STARTUP_output();
}
