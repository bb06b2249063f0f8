// The layer's format table, factory and common teardown of file records.
#include "diskio/absff.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diskio/interface/fmt1/fmt1.h"
#include "diskio/interface/netcdf/netcdf.h"

// Position in this table, in the recogniser table and in the constructor table must equal the
// format number: a name lookup yields a number that indexes the constructors, while deduction
// yields a position that fetches the canonical name.
const NameNumber name2number[ABSFF_NFORMATS] = {{"FMT1", ABSFF_FMT1}, {"netcdf", ABSFF_NETCDF}};

const AbsffIsA Absff_Format_IsA[ABSFF_NFORMATS] = {FMT1_IsA, Netcdf_IsA};
const AbsffConstructor Absff_ConstructDiskio_Interface[ABSFF_NFORMATS] = {FMT1_ConstructFile, Netcdf_ConstructFile};

namespace {
// Cleared only as the factory starts, so the note stays readable after a failed factory call.
bool refused = false;
}  // namespace

void Absff_NoteRefusal() { refused = true; }
bool Absff_Refused() { return refused; }

int Absff_MapToConcreteFormat(const char* name) {
  if (!name) return -1;
  for (const NameNumber& f : name2number)
    if (strcasecmp(name, f.name) == 0) return f.number;
  std::fprintf(stderr, "The format '%s' is not supported by the interface \n", name);
  return -1;
}

// Asks the recognisers in table order and takes the first that answers exactly 1. A noted refusal
// ends the search early, so -1 can mean damaged as well as unknown.
int Absff_DeduceFormatInterface(const char* path) {
  std::fprintf(stderr, "Attempting to deduce format from file '%s' ...\n", path ? path : "");
  for (int k = 0; k < ABSFF_NFORMATS; ++k) {
    if (Absff_Format_IsA[k](path) == 1) return k;
    if (refused) break;  // the file is that format's, and damaged
  }
  return -1;
}

// *format must be null or heap text, since it is freed and replaced near the end; the early null
// returns leave it as it was. A name that does not fit the file is tolerated: given "fmt1", if
// that constructor returns null and deduction finds 1, the netCDF constructor is tried and *format
// becomes "netcdf".
AbsffFile* Absff_CreateDiskio_Interface(const char* path, char mode, char** format) {
  if (!format) {
    std::fprintf(stderr, "The interface creation method requires a reference \t\tto valid allocated array of "
                         "pointer to char \n");
    return nullptr;
  }
  refused = false;
  auto deduce = [&]() {
    int found = Absff_DeduceFormatInterface(path);
    if (found < 0 && !refused)
      std::fprintf(stderr, "Failed to open file '%s' in any of the supported formats \n", path ? path : "");
    return found;
  };
  int k = Absff_MapToConcreteFormat(*format);
  AbsffFile* file = nullptr;
  if (k >= 0) {
    file = Absff_ConstructDiskio_Interface[k](path, mode);
    if (!file) {
      // The named format has already reported the file as damaged, so deduction would only repeat
      // the work.
      if (refused) return nullptr;
      k = deduce();
      if (k < 0) return nullptr;
      file = Absff_ConstructDiskio_Interface[k](path, mode);
    }
  } else if (mode == 'r' || mode == 'a') {
    k = deduce();
    if (k < 0) return nullptr;
    file = Absff_ConstructDiskio_Interface[k](path, mode);
  } else if (mode == 'w') {
    std::fprintf(stderr, "Defaulting to open file '%s' as '%s' in mode '%c'\n", path ? path : "", "FMT1", 'w');
    k = ABSFF_FMT1;
    file = FMT1_ConstructFile(path, 'w');
  } else {
    return nullptr;
  }
  // Reached even when the last constructor returned null, so a caller can get no file and still a
  // changed name.
  std::free(*format);
  *format = Absff_CopyString(name2number[k].name);
  return file;
}

namespace {

// Clearing both pointer and count lets a second teardown of the same record pass without freeing
// twice.
void FreeNames(char*** names, int* count) {
  if (*names)
    for (int i = 0; i < *count; ++i) std::free((*names)[i]);
  std::free(*names);
  *names = nullptr;
  *count = 0;
}

}  // namespace

// Frees the names and the path but not the record block, which stays with the caller;
// Absff_ReleaseColumn frees it after DestructFile.
int Absff_DestructDiskio(AbsffFile* file) {
  if (!file) return 0;
  FreeNames(&file->attnames, &file->natts);
  FreeNames(&file->varnames, &file->nvars);
  std::free(file->path);
  file->path = nullptr;
  return 0;
}

int Absff_IsA(const char* path) {
  std::fprintf(stderr, "Abstract diskio reflection method called\n");
  std::fprintf(stderr, "May need to check that appropriate file format library for '%s' \n is compiled in.\n",
               path ? path : "");
  return 0;
}

AbsffFile* Absff_ConstructDiskio(const char* path, char) {
  std::fprintf(stderr, "Abstract diskio factory method called\n");
  std::fprintf(stderr, "May need to check that appropriate file format library for '%s' \n is compiled in.\n",
               path ? path : "");
  return nullptr;
}

char* Absff_CreateIndexedName(const char* base, int index) {
  if (!base) return nullptr;
  std::string name = base;
  if (index != 0) name += "-_" + std::to_string(index);
  return Absff_CopyString(name.c_str());
}

// Cuts stored in place at the first mark, so it must be writable: "Vm-_3" becomes "Vm" with index
// 3, and the result is a separate copy of "Vm".
char* Absff_RecreateNameAndIndex(char* stored, int* index) {
  if (!stored || !index) return nullptr;
  char* mark = std::strstr(stored, "-_");
  if (!mark) {
    *index = 0;
    return Absff_CopyString(stored);
  }
  *mark = '\0';
  *index = std::atoi(mark + 2);
  return Absff_CopyString(stored);
}

void Absff_PrintNotices() { Netcdf_PrintNotice(); }
