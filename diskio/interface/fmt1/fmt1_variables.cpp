// FMT1 frame variables and position attributes, the type maps, and the
// low-level reads and writes of header pieces.
#include <cstdlib>
#include <cstring>
#include <string>

#include "diskio/interface/fmt1/fmt1.h"

namespace {

// As with the file record, these casts are unchecked and pass null through, so callers test the
// result.
FMT1_Variable_Interface* Var(AbsffVar* v) { return static_cast<FMT1_Variable_Interface*>(v); }
FMT1_Metadata_Interface* Attr(AbsffAttr* a) { return static_cast<FMT1_Metadata_Interface*>(a); }
FMT1_Diskio_Interface* Fmt(AbsffFile* f) { return static_cast<FMT1_Diskio_Interface*>(f); }

// Layer code to FMT1 code.
constexpr int FMT1_type[ABSFF_NTYPES] = {-100, -100, -100, 3, -100, 1, -100, 4, 5, 6, -100, 2, -100, -100};
// Both tables are indexed by FMT1 code, which runs from 1 to 6, so entry 0 is a filler. Code 5,
// for example, is 4 bytes wide and maps to ABSFF_FLOAT32. The order must match FMT1_type above.
constexpr int kFmt1Width[7] = {0, 4, 1, 2, 8, 4, 8};
constexpr int kFmt1ToAbs[7] = {-1, ABSFF_INT32, ABSFF_CHAR8, ABSFF_INT16, ABSFF_INT64, ABSFF_FLOAT32, ABSFF_FLOAT64};

int64_t Length(AbsffVar* v) {
  return v->var_shape && v->var_shape->ndims > 0 && v->var_shape->dimsizes ? v->var_shape->dimsizes[0] : 0;
}

// The decimal index after the first "-_" of a name; 0 without the marker.
int NameIndex(const char* name) {
  // "x-_12" gives 12. A marker without digits gives 0, the same as no marker, so such names all
  // refer to column 0.
  const char* mark = std::strstr(name, "-_");
  return mark ? std::atoi(mark + 2) : 0;
}

bool Unsupported(int type) {
  if (Abs_Type_To_fmt1_type(type) != -100) return false;
  std::fprintf(stderr, "Sorry:Type %d not supported by FMT1\n", type);
  return true;
}

// These stand in for operations that have nothing to do here: the ones returning 1 report success
// without acting, while those returning -1 or null refuse. A variable has no attributes of its
// own, and its shape and type are fixed at construction.
int One(AbsffVar*) { return 1; }
int OneName(AbsffVar*, const char*) { return 1; }
int OneAttr(AbsffAttr*) { return 1; }
int OneAttrName(AbsffAttr*, const char*) { return 1; }
int FreeChildAttr(AbsffVar*, AbsffAttr*) { return 1; }
AbsffAttr* NoLocalAttr(AbsffVar*, const char*, int, int64_t) { return nullptr; }
int NoShape(AbsffVar*, Absff_VariableShape*) { return -1; }
int NoType(AbsffVar*, int) { return -1; }

}  // namespace

// The range is tested before the table is read, so an unknown type gets the same -100 as an
// unsupported one.
int Abs_Type_To_fmt1_type(int type) { return type >= 0 && type < ABSFF_NTYPES ? FMT1_type[type] : -100; }
int fmt1_type_To_Abs_Type(int code) { return code >= 1 && code <= 6 ? kFmt1ToAbs[code] : -1; }
// Nothing is converted or copied: the caller gets its own pointer back, or null for an unsupported
// type, and must not free the result as a second block.
void* FMT1_Convert_To_fmt1_type(void* values, int type, int64_t) {
  return values && Abs_Type_To_fmt1_type(type) != -100 ? values : nullptr;
}

// ---- variables -------------------------------------------------------------------------------

void FMT1_Funcinit_Variable(AbsffVar* v) {
  // Slots with an FMT1 function work on the value buffer kept in this record; the Absff ones use
  // the shared variable code.
  v->CreateVar = FMT1_CreateVar;
  v->ConstructLocalAttr = NoLocalAttr;
  v->SetVarShape = NoShape;
  v->SetVarType = NoType;
  v->SetVarValues = FMT1_SetVarValues;
  v->SetVarValuesFromString = Absff_SetVariableValuesFromString;
  v->GetVarShape = Absff_GetVariableShape;
  v->GetVarType = Absff_GetVariableType;
  v->GetVarTypeSize = Absff_GetVariableTypeSize;
  v->GetVarValues = FMT1_GetVarValues;
  v->GetVarValuesAsString = Absff_GetVariableValuesAsString;
  v->GetVarIndexForInput = Absff_GetVariableIndexForInput;
  v->FastGetVarIndexForInput = Absff_FastGetVariableIndexForInput;
  v->ResetFastVarIndexForInput = Absff_ResetFastVariableIndexForInput;
  v->IsVarName = OneName;
  v->RenameVar = OneName;
  v->DeleteVar = One;
  v->FlushVar = One;
  v->FreeChildAttrInterface = FreeChildAttr;
  // What a record the file does not keep holds is freed with its element.
  v->DestructVar = [](AbsffVar* var) {
    // A registered variable is left alone but still answers 1. Its values may be needed by a later
    // flush, and FMT1_DestructChildInterfaces releases them with the file.
    if (var && !FMT1_Registered(var->file_interface, var)) FMT1_DestructVar(var);
    return 1;
  };
}

AbsffVar* FMT1_ConstructVar(AbsffFile* file, const char* name, int type, Absff_VariableShape* shape) {
  auto* v = static_cast<FMT1_Variable_Interface*>(std::calloc(1, sizeof(FMT1_Variable_Interface)));
  if (!v) return nullptr;
  FMT1_Funcinit_Variable(v);
  v->file_interface = file;
  auto* f = Fmt(file);
  // Only the name is tested, not whether the file has that column. From here on a failure releases
  // the contents with FMT1_DestructVar and then the block, as the record is not registered yet.
  if (!file || !name || FMT1_varinq(f->stream, name, nullptr, nullptr, nullptr) == -1) {
    FMT1_DestructVar(v);
    std::free(v);
    return nullptr;
  }
  if (file->is_writable) {
    if (!shape || shape->ndims < 1 || !shape->dimsizes) {
      FMT1_DestructVar(v);
      std::free(v);
      return nullptr;
    }
    // This changes the caller's shape. FMT1_CreateVar turns the -1 into a length of 0 with room
    // for 20 values.
    shape->dimsizes[0] = -1;  // a new variable
    if (FMT1_CreateVar(v, name, type, shape) == -1) {
      FMT1_DestructVar(v);
      std::free(v);
      return nullptr;
    }
    // The shape is set after FMT1_CreateVar, so the variable records the length 0 and not the -1
    // marker.
    Absff_SetVariableShape(v, shape);
    v->value_type = type;
    return v;
  }
  int frames = 0;
  // For reading, the requested type and shape are ignored. The length is the number of whole
  // frames in the file, and the values are float32.
  FMT1_inquire(f->stream, nullptr, nullptr, nullptr, &frames);
  Absff_VariableShape* s = Absff_ConstructDefaultShape(FMT1_DIMNAME);
  if (s) {
    s->dimsizes[0] = frames;
    Absff_SetVariableShape(v, s);
  }
  v->value_type = fmt1_type_To_Abs_Type(5);
  // The buffer gets one place per frame but is not read here; the fill functions do that once the
  // variable is registered at its column.
  if (s) FMT1_CreateVar(v, name, v->value_type, s);
  Absff_DestructDefaultShape(&s);
  return v;
}

int FMT1_CreateVar(AbsffVar* var, const char* name, int type, Absff_VariableShape* shape) {
  auto* v = Var(var);
  if (!v || !v->file_interface || !name || !shape) return -1;
  // The one dimension must carry the format's own name; a shape with any other name or rank is
  // refused.
  if (shape->ndims != 1 || !shape->dimnames || !shape->dimnames[0] || std::strcmp(shape->dimnames[0], FMT1_DIMNAME) != 0)
    return -1;
  if (Unsupported(type)) return -1;
  int64_t capacity = shape->dimsizes[0];
  if (capacity < 0) {
    // A negative length marks a growing variable: it starts with no values, while the capacity of
    // 20 lets the first frames be stored without a new allocation.
    shape->dimsizes[0] = 0;
    capacity = 20;
  }
  if (!v->value_buffer) {
    v->value_buffer = Absff_AllocDefaultValues(type, capacity);
    if (!v->value_buffer) return -1;
  }
  v->capacity = capacity;
  return 1;
}

int FMT1_SetVarValues(AbsffVar* var, void* data, int64_t* start, int64_t* count) {
  auto* v = Var(var);
  if (!v || !v->file_interface || !data || !v->value_buffer || !start || !count || *start < 0 || *count < 0)
    return -1;
  // The width comes from the variable's type, and data is taken to be in that type already; no
  // conversion is done.
  const int w = Absff_TypeWidth(v->value_type);
  if (w == 0) return -1;
  const int64_t end = *start + *count;
  if (end > v->capacity) {
    // Grown by 20 values at a time, or at once to what the range needs.
    int64_t capacity = v->capacity + 20 > end ? v->capacity + 20 : end;
    // The block may move, so a pointer to the values taken before this call must not be used after
    // it. With capacity 20, storing value 20 grows it to 40, while storing 50 values from 20 grows
    // it to 70.
    void* grown = std::realloc(v->value_buffer, static_cast<size_t>(capacity) * static_cast<size_t>(w));
    if (!grown) return -1;
    // The added part is zeroed, so values between the old end and *start read as 0 in a frame.
    std::memset(static_cast<char*>(grown) + v->capacity * w, 0, static_cast<size_t>((capacity - v->capacity) * w));
    v->value_buffer = grown;
    v->capacity = capacity;
  }
  if (data != v->value_buffer)
    std::memmove(static_cast<char*>(v->value_buffer) + *start * w, data, static_cast<size_t>(*count * w));
  if (v->file_interface->is_writable) {
    // The length grows only when the range starts right at the current end: with 5 values, writing
    // one at 5 makes 6, while rewriting value 2 leaves 5. On a file open for reading the length
    // stays the file's frame count, which the fill loops rely on.
    if (v->var_shape && v->var_shape->ndims > 0 && *start == v->var_shape->dimsizes[0])
      v->var_shape->dimsizes[0] = end;
    v->values_changed = 1;
  }
  return 1;
}

int FMT1_GetVarValues(AbsffVar* var, void* data, int64_t* start, int64_t* count) {
  auto* v = Var(var);
  if (!v || !data || !v->value_buffer || !v->var_shape || !start || !count || *start < 0 || *count < 0) return -1;
  const int64_t length = Length(v);
  // The limit is the length, not the capacity, so unused places in the buffer cannot be read as
  // values.
  if (*count > length || *start + *count > length) return -1;
  const int w = Absff_TypeWidth(v->value_type);
  if (data != v->value_buffer)
    std::memmove(data, static_cast<const char*>(v->value_buffer) + *start * w, static_cast<size_t>(*count * w));
  return 1;
}

int FMT1_DestructVar(AbsffVar* var) {
  auto* v = Var(var);
  if (!v) return -1;
  std::free(v->value_buffer);
  // The record itself is not freed; that is up to the caller. Cleared fields make a later read or
  // store find no buffer.
  v->value_buffer = nullptr;
  v->capacity = 0;
  return Absff_DestructVariable(v);
}

// ---- position attributes ------------------------------------------------------------------------

void FMT1_Funcinit_Metadata(AbsffAttr* a) {
  // The setters are wrapped by FMT1 versions that check the type or mark the attribute as changed;
  // reading goes straight to the shared code.
  a->CreateAttr = FMT1_CreateAttr;
  a->SetAttrType = FMT1_SetAttrType;
  a->SetAttrSize = FMT1_SetAttrSize;
  a->SetAttrValues = FMT1_SetAttrValues;
  a->SetAttrValuesFromString = Absff_SetMetadataValuesFromString;
  a->GetAttrType = Absff_GetMetadataType;
  a->GetAttrSize = Absff_GetMetadataSize;
  a->GetAttrValues = Absff_GetMetadataValues;
  a->GetAttrValuesAsString = Absff_GetMetadataValuesAsString;
  a->RenameAttr = OneAttrName;
  a->DeleteAttr = OneAttr;
  a->FlushAttr = OneAttr;
  a->DestructAttr = [](AbsffAttr* attr) {
    // The same rule as for variables: a registered attribute stays whole, because the flush writes
    // its position again with each new header.
    if (attr && !FMT1_Registered(attr->file_interface, attr)) FMT1_DestructAttr(attr);
    return 1;
  };
}

AbsffAttr* FMT1_ConstructGlobalAttr(AbsffFile* file, const char* name, int type, int64_t count) {
  auto* a = static_cast<FMT1_Metadata_Interface*>(std::calloc(1, sizeof(FMT1_Metadata_Interface)));
  if (!a) return nullptr;
  FMT1_Funcinit_Metadata(a);
  a->file_interface = file;
  if (!file || !name || FMT1_attinq(Fmt(file)->stream, name, nullptr, nullptr) == -1) {
    FMT1_DestructAttr(a);
    std::free(a);
    return nullptr;
  }
  if (file->is_writable) {
    // In a writable file the attribute takes the caller's type and count, and its values come
    // later through the setters.
    if (FMT1_CreateAttr(a, type, count) == -1) {
      FMT1_DestructAttr(a);
      std::free(a);
      return nullptr;
    }
    return a;
  }
  // Read from the header: three float32 whatever was asked. The setters
  // need a writable file for the moment.
  file->is_writable = 1;
  // is_writable decides between buffered and stored header values throughout the file record, so
  // it must be put back before returning. No path leaves between the two assignments.
  Absff_CreateMetadata(a, ABSFF_FLOAT32, 3);
  float xyz[3] = {0, 0, 0};
  FMT1_attget(Fmt(file)->stream, name, ABSFF_FLOAT32, xyz);
  Absff_SetMetadataValues(a, xyz, 0, 3);
  // The values came from the file, so they do not count as a change to be written.
  a->values_changed = 0;
  file->is_writable = 0;
  return a;
}

int FMT1_CreateAttr(AbsffAttr* a, int type, int64_t count) {
  // The type is tested first, so an unsupported one is refused before the attribute is touched.
  if (Unsupported(type)) return -1;
  return Absff_CreateMetadata(a, type, count);
}

int FMT1_SetAttrType(AbsffAttr* a, int type) {
  if (Unsupported(type)) return -1;
  if (Absff_SetMetadataType(a, type) == -1) return -1;
  // The flag is set only after the change succeeded. FMT1_FlushMetadataValues writes nothing
  // without it.
  Attr(a)->values_changed = 1;
  return 1;
}

int FMT1_SetAttrSize(AbsffAttr* a, int64_t count) {
  if (Absff_SetMetadataSize(a, count) == -1) return -1;
  Attr(a)->values_changed = 1;
  return 1;
}

int FMT1_SetAttrValues(AbsffAttr* a, void* data, int64_t start, int64_t count) {
  if (Absff_SetMetadataValues(a, data, start, count) == -1) return -1;
  Attr(a)->values_changed = 1;
  return 1;
}

int FMT1_DestructAttr(AbsffAttr* a) { return Absff_DestructMetadata(a); }

// Writes the values at the file's write_offset, not at a place worked out from the name, so the
// caller must have put the offset at the right column. The answer is 1 only when bytes were
// written; an unchanged attribute gives -1, which is why FMT1_FlushFile sets the flag beforehand.
int FMT1_FlushMetadataValues(AbsffAttr* attr) {
  auto* a = Attr(attr);
  if (!a || !a->file_interface) return -1;
  auto* f = Fmt(a->file_interface);
  if (!f->is_writable) {
    a->values_changed = 0;
    return -1;
  }
  if (!a->values_changed || !a->values) return -1;
  int code = Abs_Type_To_fmt1_type(a->value_type);
  if (code == -100) return -1;
  if (!f->stream || fseeko(f->stream, static_cast<off_t>(f->write_offset), SEEK_SET) != 0) return -1;
  int bytes = FMT1_attput(&f->stream, code, a->value_count, a->values);
  if (bytes <= 0) return -1;
  // A position of three float32 moves the offset by 12, exactly to the next column's position.
  f->write_offset += bytes;
  a->values_changed = 0;
  return 1;
}

// ---- primitives --------------------------------------------------------------------------------

int FMT1_inquire(FILE* stream, char* dimname, int* nvars, int* natts, int* frames) {
  if (!stream) return -1;
  // Every requested output is set to 0, so a caller that ignores the answer still has defined
  // values. The answer is 1 when the file just holds no variables and -1 when the count cannot be
  // read, as in an empty new file.
  auto none = [&](int answer) {
    if (nvars) *nvars = 0;
    if (natts) *natts = 0;
    if (frames) *frames = 0;
    if (dimname) std::strcpy(dimname, FMT1_DIMNAME);
    std::clearerr(stream);
    return answer;
  };
  if (fseeko(stream, 88, SEEK_SET) != 0) return none(1);
  int32_t n = 0;
  if (std::fread(&n, 4, 1, stream) != 1) return none(-1);
  long long size = 0;
  if (fseeko(stream, 0, SEEK_END) == 0) size = static_cast<long long>(ftello(stream));
  long long header = 96 + 12LL * n;
  // A count whose positions do not fit in the file is not one of this
  // file's: the file holds no variables (damaged, or the other byte order).
  if (n < 0 || header > size) return none(1);
  if (nvars) *nvars = n;
  if (natts) *natts = n;
  // The division drops an incomplete last frame: with n = 10 and 630 bytes, (630 - 216) / 40 gives
  // 10 frames. The test for n keeps it from dividing by zero.
  if (frames) *frames = n > 0 ? static_cast<int>((size - header) / (4LL * n)) : 0;
  if (dimname) std::strcpy(dimname, FMT1_DIMNAME);
  return 1;
}

int FMT1_varinq(FILE*, const char* name, int* type, int* ndims, int* natts) {
  // The name has to contain the variable name, not equal it, so an indexed name passes. The stream
  // is not used, and the index is not compared with the file's count.
  if (!name || !std::strstr(name, FMT1_VARNAME)) return -1;
  if (type) *type = 5;
  if (ndims) *ndims = 1;
  if (natts) *natts = 0;
  return 1;
}

int FMT1_attinq(FILE*, const char* name, int* type, int* count) {
  if (!name || !std::strstr(name, FMT1_ATTNAME)) return -1;
  if (type) *type = 5;
  // A position is three values, fixed by the format.
  if (count) *count = 3;
  return 1;
}

char* FMT1_varname(FILE* stream, int i) {
  if (!stream || i < 0) return nullptr;
  // The stream is only required to be there; nothing is read, and i is not compared with the
  // number of columns.
  return Absff_CreateIndexedName(FMT1_VARNAME, i);
}

char* FMT1_attname(FILE* stream, int i) {
  if (!stream || i < 0) return nullptr;
  return Absff_CreateIndexedName(FMT1_ATTNAME, i);
}

int FMT1_attget(FILE* stream, const char* name, int, void* buffer) {
  if (!stream || !name || !buffer) return -1;
  long long i = NameIndex(name);
  // Index 2 leads to 96 + 24 = 120. The buffer must have room for three float32, whatever type the
  // caller passes.
  if (i < 0 || fseeko(stream, static_cast<off_t>(96 + 12 * i), SEEK_SET) != 0) return -1;
  if (std::fread(buffer, 4, 3, stream) == 0) {
    std::clearerr(stream);
    return -1;
  }
  return 1;
}

// Writes at the stream's current position, so the caller seeks first. The answer is in bytes, 12
// for three float32, ready to be added to write_offset; a bad code or a negative count gives 0.
int FMT1_attput(FILE** stream, int code, int64_t count, const void* data) {
  if (!stream || !*stream || !data) return -1;
  if (code < 1 || code > 6 || count < 0) return 0;
  size_t w = static_cast<size_t>(kFmt1Width[code]);
  size_t written = std::fwrite(data, w, static_cast<size_t>(count), *stream);
  if (written != static_cast<size_t>(count)) std::clearerr(*stream);
  return static_cast<int>(written * w);
}

int FMT1_varget(FILE* stream, const char* name, int64_t, int64_t, int64_t count, void* buffer) {
  if (!stream || !name || !buffer || count < 0) return -1;
  int header = FMT1_GetHeaderSize(stream);
  long long k = NameIndex(name);
  if (header <= 0 || k < 0 || fseeko(stream, static_cast<off_t>(header + 4 * count * k), SEEK_SET) != 0) return -1;
  if (count > 0 && std::fread(buffer, 4, static_cast<size_t>(count), stream) == 0) return -1;
  return 1;
}

// Like FMT1_attput, this relies on the caller for the position and answers in bytes. The data must
// already have the width that belongs to the code.
int FMT1_varput(FILE** stream, int code, int64_t count, const void* data) {
  if (!stream || !*stream || !data) return -1;
  if (code < 1 || code > 6 || count < 0) return 0;
  size_t w = static_cast<size_t>(kFmt1Width[code]);
  return static_cast<int>(std::fwrite(data, w, static_cast<size_t>(count), *stream) * w);
}
