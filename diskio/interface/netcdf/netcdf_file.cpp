// The netCDF file record: opening and probing datasets, the name lists, the
// define/data mode discipline, the type map and the value preparation.
#include <netcdf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diskio/interface/netcdf/netcdf.h"

namespace {

Netcdf_Diskio_Interface* Nc(AbsffFile* f) { return static_cast<Netcdf_Diskio_Interface*>(f); }

// A null path counts as absent, and anything stat can reach, a directory included, counts as
// present.
bool Exists(const char* path) {
  struct stat st{};
  return path && stat(path, &st) == 0;
}

// Every slot the back end has nothing to do for.
int Nop() { return 1; }

// Builds a do-nothing function with the exact signature a slot asks for. The lambda captures
// nothing, so it converts to a plain function pointer, and it ignores its arguments: NopAs<int,
// AbsffFile*, double>() gives an int (*)(AbsffFile*, double) that answers 1.
template <class R, class... A>
R (*NopAs())(A...) {
  return [](A...) -> R { return static_cast<R>(Nop()); };
}

// Success is 0 here, not the 1 that SetFile and the do-nothing slots answer, so callers must test
// for -1.
int FlushFile(AbsffFile* file) {
  if (!file) return -1;
  // The library refuses ncsync while a dataset is in define mode, so open definitions are ended
  // first.
  Netcdf_EnterDataMode(file);
  return ncsync(Nc(file)->ncid) == -1 ? -1 : 0;
}

// The dataset is closed before the record is torn down, so when ncclose fails the record still
// stands with is_open unchanged. ncclose ends define mode by itself, which is why no mode switch
// precedes it.
int DestructFile(AbsffFile* file) {
  if (!file) return -1;
  if (ncclose(Nc(file)->ncid) == -1) return -1;
  file->is_open = 0;
  return Absff_DestructDiskio(file);
}

int FreeChild(AbsffFile*, void* child) {
  std::free(child);
  return 1;
}

// The question is put to the dimensions, not the variables: a dimension whose variable has not
// been created yet already answers 1.
int IsCoordVar(AbsffFile* file, const char* name) {
  if (!file || !name) return 0;
  return ncdimid(Nc(file)->ncid, name) == -1 ? 0 : 1;
}

int CloseFile(AbsffFile* file) {
  if (!file) return -1;
  return ncclose(Nc(file)->ncid) == -1 ? -1 : 0;
}

float GetStartTime(AbsffFile*) { return 0.0f; }
float GetDt(AbsffFile*) { return 1.0f; }
int GetDataType(AbsffFile*) { return 4; }
int GetHeaderSize(AbsffFile*) { return 0; }

int OpenFile(AbsffFile* file, const char* path, char mode);
int GatherFileInfo(AbsffFile* file);

int SetFile(AbsffFile* file, const char* path, char mode) {
  if (!file) return -1;
  if (file->is_open) {
    if (DestructFile(file) == -1) return -1;
    file->is_open = 0;
  }
  // OpenFile answers the dataset id, and 0 is a valid id, so only -1 means failure.
  if (OpenFile(file, path, mode) == -1) return -1;
  file->path = Absff_CopyString(path);
  GatherFileInfo(file);
  return 1;
}

// No field of the record changes unless the open or create succeeds. The path and the name lists
// are left to the callers, SetFile and Netcdf_ConstructFile.
int OpenFile(AbsffFile* file, const char* path, char mode) {
  auto* f = Nc(file);
  if (!f || !path) return -1;
  int id = -1;
  switch (mode) {
    case 'r':
      if (!Netcdf_HeaderFits(path)) return -1;
      id = ncopen(path, NC_NOWRITE);
      if (id == -1) {
        // A missing file is refused: reading never creates anything.
        if (Exists(path))
          std::fprintf(stderr, "File '%s' does not seem to be a netcdf file\n", path);
        else
          std::fprintf(stderr, "File '%s' not found or has no data in it\n", path);
        return -1;
      }
      // ncopen leaves a dataset in data mode and nccreate leaves it in define mode. data_mode has
      // to start out matching, or the mode switches would later skip an ncredef or ncendef that is
      // needed.
      f->data_mode = 1;
      f->is_writable = 0;
      break;
    case 'w':
      id = nccreate(path, NC_CLOBBER);
      if (id == -1) return -1;
      f->data_mode = 0;
      f->is_writable = 1;
      break;
    case 'a':
      if (Exists(path) && !Netcdf_HeaderFits(path)) return -1;
      // A failed open means either no file or one the library refuses. In the second case the
      // NC_NOCLOBBER create fails too, so an existing file of another format is not overwritten.
      id = ncopen(path, NC_WRITE);
      if (id != -1) {
        f->data_mode = 1;
      } else {
        id = nccreate(path, NC_NOCLOBBER);  // only where no file is
        if (id == -1) return -1;
        f->data_mode = 0;
      }
      f->is_writable = 1;
      break;
    default:
      return -1;
  }
  f->ncid = id;
  f->is_open = 1;
  return id;
}

// Each name gets a zeroed buffer of the library's maximum length plus the terminator, because the
// inquiry calls write a name without being told how much room there is.
char** NameList(int n) {
  char** names = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
  for (int i = 0; names && i < n; ++i) names[i] = static_cast<char*>(std::calloc(NC_MAX_NAME + 1, 1));
  return names;
}

int GatherFileInfo(AbsffFile* file) {
  auto* f = Nc(file);
  if (!f) return -1;
  int ndims = 0, nvars = 0, natts = 0, unlimited = -1;
  if (ncinquire(f->ncid, &ndims, &nvars, &natts, &unlimited) == -1) return -1;
  if (nvars > 0) {
    f->varnames = NameList(nvars);
    if (f->varnames) {
      // The count is set only once the array exists, so a nonzero nvars implies a name list; natts
      // below follows the same rule.
      f->nvars = nvars;
      std::vector<int> dims(NC_MAX_VAR_DIMS);
      for (int i = 0; i < nvars; ++i) {
        nc_type t;
        int nd = 0, na = 0;
        // The dimension ids land in room for the library's maximum.
        ncvarinq(f->ncid, i, f->varnames[i], &t, &nd, dims.data(), &na);
      }
    }
  }
  if (natts > 0) {
    f->attnames = NameList(natts);
    if (f->attnames) {
      f->natts = natts;
      for (int i = 0; i < natts; ++i) ncattname(f->ncid, NC_GLOBAL, i, f->attnames[i]);
    }
  }
  return 1;
}

char* CreateIndexedName(AbsffFile*, const char* name, int index) { return Absff_CreateIndexedName(name, index); }

// Splits at the first "-_" and cuts the caller's own buffer there, so name must be writable. For
// example "temp-_12" returns a copy of "temp" with index 12, while "temp" returns a copy of itself
// with index 0.
char* RecreateNameAndIndex(AbsffFile*, char* name, int* index) {
  if (!name || !index) return nullptr;
  char* mark = std::strstr(name, "-_");
  if (!mark) {
    *index = 0;
    return Absff_CopyString(name);
  }
  *mark = '\0';
  *index = static_cast<int>(std::strtol(mark + 2, nullptr, 10));
  return Absff_CopyString(name);
}

}  // namespace

// Calling this twice is harmless: data_mode skips the second ncredef, which the library would
// reject. That holds only while mode changes go through this function and Netcdf_EnterDataMode,
// since a direct ncredef or ncendef would leave data_mode stale.
void Netcdf_EnterDefineMode(AbsffFile* file) {
  auto* f = Nc(file);
  if (!f->data_mode) return;
  ncredef(f->ncid);
  f->data_mode = 0;
}

void Netcdf_EnterDataMode(AbsffFile* file) {
  auto* f = Nc(file);
  if (f->data_mode) return;
  ncendef(f->ncid);
  f->data_mode = 1;
}

void Netcdf_Funcinit_Diskio(AbsffFile* file) {
  file->ConstructGlobalAttr = Netcdf_ConstructGlobalAttr;
  file->ConstructVar = Netcdf_ConstructVar;
  file->FlushFile = FlushFile;
  file->DestructFile = DestructFile;
  file->FreeChildInterface = FreeChild;
  file->DestructChildInterfaces = NopAs<int, AbsffFile*>();
  file->IsCoordVar = IsCoordVar;
  file->ConstructCoordVar = Netcdf_ConstructCoordVar;
  file->SetFile = SetFile;
  file->ResetDataOffset = NopAs<int, AbsffFile*>();
  file->ResetFile = NopAs<int, AbsffFile*>();
  file->CloseFile = CloseFile;
  file->BufferLabel = NopAs<int, AbsffFile*, const char*>();
  file->BufferStartTime = NopAs<int, AbsffFile*, double>();
  file->BufferDt = NopAs<int, AbsffFile*, double>();
  file->BufferFrameSize = NopAs<int, AbsffFile*, int>();
  file->BufferDatatype = NopAs<int, AbsffFile*, int>();
  file->GetStartTime = GetStartTime;
  file->GetDt = GetDt;
  file->GetDataType = GetDataType;
  file->GetHeaderSize = GetHeaderSize;
  file->SetAppendMode = NopAs<int, AbsffFile*, short>();
  file->SetMetadataInterface = NopAs<int, AbsffFile*, int, AbsffAttr*>();
  file->SetMetadataValues = NopAs<int, AbsffFile*, int, void*, int64_t, int64_t>();
  file->SetVariableInterface = NopAs<int, AbsffFile*, int, AbsffVar*>();
  file->SetVariableValues = NopAs<int, AbsffFile*, int, void*, int64_t*, int64_t*>();
  file->FillAllVariableValues = NopAs<int, AbsffFile*>();
  file->FillVariableValues = NopAs<int, AbsffFile*, int>();
  file->OpenFile = OpenFile;
  file->GatherFileInfo = GatherFileInfo;
  file->CreateIndexedName = CreateIndexedName;
  file->RecreateNameAndIndex = RecreateNameAndIndex;
  file->Spare = NopAs<int, AbsffFile*>();
}

// The zeroed allocation matters: GatherFileInfo leaves the name lists and counts alone when the
// dataset has no variables or attributes, so they must already read as empty.
AbsffFile* Netcdf_ConstructFile(const char* path, char mode) {
  auto* f = static_cast<Netcdf_Diskio_Interface*>(std::calloc(1, sizeof(Netcdf_Diskio_Interface)));
  if (!f) return nullptr;
  Netcdf_Funcinit_Diskio(f);
  ncopts = 0;  // library failures answer -1; they neither print nor exit
  if (OpenFile(f, path, mode) == -1) {
    std::free(f);
    return nullptr;
  }
  f->path = Absff_CopyString(path);
  GatherFileInfo(f);
  std::fprintf(stderr, "Successfully opened netcdf file '%s' in mode '%c' \n", path, mode);
  return f;
}

int Netcdf_IsA(const char* path) {
  // Set here as well, because a probe may come before any file record is built, and under the
  // library's default options a failed ncopen prints and exits.
  ncopts = 0;
  if (!path) return 0;
  if (!Netcdf_HeaderFits(path)) return 0;
  int id = ncopen(path, NC_NOWRITE);
  if (id != -1) {
    ncclose(id);
    return 1;
  }
  // Whether a file is there is asked without creating one.
  if (Exists(path)) {
    std::fprintf(stderr, "File '%s' does not seem to be a netcdf file\n", path);
    return 0;
  }
  std::fprintf(stderr, "File '%s' not found or has no data in it\n", path);
  return 1;
}

void Netcdf_PrintNotice() {
  std::fprintf(stderr,
               "netCDF library version 3.4: provided under the terms of distribution and usage of its copyright "
               "holders, as its COPYRIGHT file states in full.\n\n");
}

// ---- types and values ------------------------------------------------------------------------

int Abs_Type_To_nc_type(int type) {
  switch (type) {
    // Both 8-bit integer types share NC_BYTE, so signedness is lost on the way: ABSFF_UINT8 comes
    // back from nc_type_To_Abs_Type as ABSFF_INT8.
    case ABSFF_UINT8: case ABSFF_INT8: return NC_BYTE;
    case ABSFF_INT16: return NC_SHORT;
    case ABSFF_INT32: return NC_INT;
    case ABSFF_FLOAT32: return NC_FLOAT;
    case ABSFF_FLOAT64: return NC_DOUBLE;
    case ABSFF_CHAR8: return NC_CHAR;
    // Callers compare with exactly -100, while the reverse map answers -1 for a type it does not
    // know.
    default: return -100;
  }
}

int nc_type_To_Abs_Type(int nctype) {
  switch (nctype) {
    case NC_BYTE: return ABSFF_INT8;
    case NC_CHAR: return ABSFF_CHAR8;
    case NC_SHORT: return ABSFF_INT16;
    case NC_INT: return ABSFF_INT32;
    case NC_FLOAT: return ABSFF_FLOAT32;
    case NC_DOUBLE: return ABSFF_FLOAT64;
    default: return -1;
  }
}

namespace {
int NcWidth(int type) {
  switch (Abs_Type_To_nc_type(type)) {
    case NC_BYTE: case NC_CHAR: return 1;
    case NC_SHORT: return 2;
    case NC_INT: case NC_FLOAT: return 4;
    case NC_DOUBLE: return 8;
    default: return 0;
  }
}
}  // namespace

// The result is a new block only for ABSFF_INT32; for the other supported types it is the caller's
// own pointer. A caller must therefore free it only when it differs from values. Null means null
// values, an unsupported type or no memory.
void* Netcdf_Convert_To_nc_type(void* values, int type, int64_t n) {
  if (!values || Abs_Type_To_nc_type(type) == -100) return nullptr;
  if (type != ABSFF_INT32) return values;
  auto* copy = static_cast<int*>(std::malloc(static_cast<size_t>(n > 0 ? n : 1) * sizeof(int)));
  if (copy && n > 0) std::memcpy(copy, values, static_cast<size_t>(n) * sizeof(int));
  return copy;
}

// A count of 0 or less still gets room for one value, so null is not an answer to an empty
// request. Three ABSFF_FLOAT64 values take 3 * 8 = 24 bytes.
void* Netcdf_AllocValues(int type, int64_t n) {
  int w = NcWidth(type);
  return w ? std::malloc(static_cast<size_t>(n > 0 ? n : 1) * static_cast<size_t>(w)) : nullptr;
}

void* Netcdf_ReallocValues(void* values, int type, int64_t n) {
  int w = NcWidth(type);
  if (!values || !w) return values;
  void* grown = std::realloc(values, static_cast<size_t>(n > 0 ? n : 1) * static_cast<size_t>(w));
  return grown ? grown : values;
}
