// The diskio library's loader: field tables, the actions FLUSH and UPDATE,
// and the object types diskio, variable and metadata through which scripts
// read and write the data files of the file-format layer. The library
// registers no commands.
#include <cstring>

#include "diskio/diskio.h"
#include "diskio/diskio_struct.h"
#include "diskio_info.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

const ObjectRow kDiskioObjects[] = {
    {OBJECT_ROW("diskio", Kor_Diskio_Type, Kor_Diskio),
     {"output"},
     {{"CREATE"},
      {"SET"},
      {"RESET"},
      {"PROCESS"},
      {"DELETE"},
      {"COPY"},
      {"DUMP"},
      {"UPDATE"},
      {"FLUSH"},
      {"ADDMSGIN"},
      {"DELETEMSGIN"},
      {"SHOW"},
      {"QUIT"}},
     {{"SAVE", DISKIO_SAVE, {"data"}}},
     {{"is_open", FIELD_READONLY, "Open state of file"},
      {"is_writable", FIELD_READONLY, "Writable state of file"},
      {"accessmode", FIELD_READONLY, "Mode with which file is accessed"},
      {"adi", FIELD_HIDDEN, "Hidden handle to the diskio interface struct"},
      {"coordi", FIELD_HIDDEN, "Hidden handle to the coordinate variable"},
      {"start_time_index", FIELD_HIDDEN, "Hidden count of time step"},
      {"currenttime", FIELD_HIDDEN, "Hidden cache of time value"},
      {"autoSAVEavi", FIELD_HIDDEN, "Hidden array of handles to the auto generated BC vars"},
      {"valsallocated", FIELD_HIDDEN, "flag - indicates whether the vals and autoSAVEavi arrays are allocated"},
      {"autoSAVEamdi", FIELD_HIDDEN, "Hidden array of handles to the auto generated BC 3-D position attribs"},
      {"already_reset", FIELD_HIDDEN,
       "flag - indicates whether this has been reset: Additions/Deletions of messages are not allowed after a "
       "reset"},
      // The frame reader relies on these describing the frame it allocated.
      {"nx", FIELD_READONLY},
      {"ny", FIELD_READONLY},
      {"messages_changed", FIELD_HIDDEN},
      {"messages_deleted", FIELD_HIDDEN}},
     "Portable binary file reading/writing Interface\n"},
    {OBJECT_ROW("variable", Kor_Variable_Type, Kor_Variable),
     {"output"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"DELETE"}, {"COPY"}, {"SET"}, {"SHOW"}, {"ADDMSGIN"}, {"UPDATE"}, {"FLUSH"}},
     {{"SAVE", DISKIO_SAVE, {"data"}}},
     {{"output", FIELD_READONLY, "The value of the variable for a particular input"},
      {"avi", FIELD_HIDDEN, "Hidden handle to the variable interface struct"},
      {"coordi", FIELD_HIDDEN, "Hidden handle to the coordinate variable"},
      {"start_time_index", FIELD_HIDDEN, "Hidden count of time step"}},
     "Portable binary file data manipulator\n"},
    {OBJECT_ROW("metadata", Kor_Metadata_Type, Kor_Metadata),
     {"output"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"DELETE"}, {"COPY"}, {"SET"}, {"SHOW"}, {"ADDMSGIN"}, {"UPDATE"}, {"FLUSH"}},
     {{"SAVE", DISKIO_SAVE, {"data"}}},
     {{"amdi", FIELD_HIDDEN, "Hidden handle to the metadata interface struct "}},
     "Portable binary file metadata manipulator\n"},
};

// The frame a diskio element read last: nx rows of ny values. Messages
// naming val[i][j] are checked against it (those reading a frame that is
// freed are removed with it).
long DiskioExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  if (!info || !info->name || std::strcmp(info->name, "Kor_Diskio_Type.val") != 0) return -1;
  const Kor_Diskio_Type* d = reinterpret_cast<const Kor_Diskio_Type*>(owner);
  if (!d->val || !pointer) return -1;
  if (d->val == pointer) return d->nx;
  for (int i = 0; i < d->nx; ++i)
    if (d->val[i] == pointer) return d->ny;
  return -1;
}

}  // namespace

void STARTUP_diskio() {
  AddPointerExtentFunc(DiskioExtent);
  Absff_PrintNotices();
  EnsureClass("output");
  AddAction("FLUSH", DISKIO_FLUSH);
  AddAction("UPDATE", DISKIO_UPDATE);
  RegisterObjectTable(kDiskioObjects);
  HashFunc("Absff_ReadColumn", Absff_ReadColumn, "int");
  HashFunc("Absff_ReleaseColumn", Absff_ReleaseColumn, "void");
}

void LIBRARY_diskio() {
  LibraryHeader("diskio", LibraryDate());
  DATA_diskio();
  STARTUP_diskio();
}
