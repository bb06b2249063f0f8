// The FMT1 file record: opening, the name lists, the header buffer, the
// registration of frame variables and position attributes by column, and
// the flush and fill operations that move their values to and from the
// file.
//
// Files are opened for update, never in append mode: a flush writes the
// header at offset 0 and then only the frames that earlier flushes did not
// write, each at its own place, so a file reopened for every step still
// holds each frame once.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "diskio/interface/fmt1/fmt1.h"

namespace {

// A null record comes out of the cast as null, so callers may test the result instead of the
// argument. The cast itself is unchecked: the record must have been allocated as an
// FMT1_Diskio_Interface, as FMT1_ConstructFile does.
FMT1_Diskio_Interface* Fmt(AbsffFile* f) { return static_cast<FMT1_Diskio_Interface*>(f); }

// A null stream is refused here, so a seek after CloseFile has cleared the stream simply fails.
// The seek also meets the C rule that an update stream be repositioned between a read and a write.
bool SeekTo(FILE* s, long long offset) { return s && fseeko(s, static_cast<off_t>(offset), SEEK_SET) == 0; }

// N: buffered on a writable file, else from the file.
int FrameSize(FMT1_Diskio_Interface* f) {
  if (f->is_writable) return f->hdr_nvalues;
  int n = FMT1_GetFrameSize(f->stream);
  // Both failure answers of FMT1_GetFrameSize, -1 and 0, become 0, so sizes built from N are not
  // negative.
  return n > 0 ? n : 0;
}

bool EnsureFrameBuffer(FMT1_Diskio_Interface* f, int n) {
  if (f->frame_buffer && f->frame_buffer_size >= n) return true;
  // At least one float is requested, because realloc with size zero may return null and would pass
  // for a failure. When realloc does fail, the old buffer and its recorded size stay valid.
  float* b = static_cast<float*>(std::realloc(f->frame_buffer, static_cast<size_t>(n > 0 ? n : 1) * sizeof(float)));
  if (!b) return false;
  f->frame_buffer = b;
  f->frame_buffer_size = n;
  return true;
}

// Makes both tables hold `index`; they start with N entries and grow when a
// column beyond them is registered.
bool EnsureTables(FMT1_Diskio_Interface* f, int index) {
  int want = f->table_size;
  // With no tables yet, N is the starting size: for N = 3, registering column 0 makes 3 entries,
  // and a later column 5 grows them to 6.
  if (want == 0) want = FrameSize(f);
  if (index >= want) want = index + 1;
  if (want <= f->table_size && f->frame_vars && f->position_attrs) return true;
  auto* vars = static_cast<AbsffVar**>(std::realloc(f->frame_vars, static_cast<size_t>(want) * sizeof(AbsffVar*)));
  // The new pointer is stored at once, since a successful realloc has already released the old
  // block. If just one of the two tables grows, table_size keeps its old value, which both tables
  // still satisfy.
  if (vars) f->frame_vars = vars;
  auto* attrs =
      static_cast<AbsffAttr**>(std::realloc(f->position_attrs, static_cast<size_t>(want) * sizeof(AbsffAttr*)));
  if (attrs) f->position_attrs = attrs;
  if (!vars || !attrs) {
    std::fprintf(stderr, "Cannot allocate frame of size %d\n", want);
    return false;
  }
  // realloc leaves the added entries undefined. They must be null, because the flush, the fill and
  // the teardown take a non-null entry for a live record.
  for (int i = f->table_size; i < want; ++i) {
    f->frame_vars[i] = nullptr;
    f->position_attrs[i] = nullptr;
  }
  f->table_size = want;
  return true;
}

int64_t Length(AbsffVar* v) {
  return v && v->var_shape && v->var_shape->ndims > 0 && v->var_shape->dimsizes ? v->var_shape->dimsizes[0] : 0;
}

// Value f of a frame variable as the float32 a frame holds, read in the
// variable's own type.
float FrameValue(AbsffVar* v, int64_t f) {
  auto* fv = static_cast<FMT1_Variable_Interface*>(v);
  // The bound is the capacity, not the length. A column with fewer values than column 0 still gets
  // a number for its place in the frame, and 0 once f is past the buffer.
  if (!fv->value_buffer || f < 0 || f >= fv->capacity) return 0.0f;
  const char* p = static_cast<const char*>(fv->value_buffer);
  switch (v->value_type) {
    case ABSFF_INT16: { int16_t x; std::memcpy(&x, p + 2 * f, 2); return x; }
    // float32 holds whole numbers exactly only up to 2^24, so a larger integer may be rounded:
    // 16777217 is written as 16777216.
    case ABSFF_INT32: { int32_t x; std::memcpy(&x, p + 4 * f, 4); return static_cast<float>(x); }
    case ABSFF_INT64: { int64_t x; std::memcpy(&x, p + 8 * f, 8); return static_cast<float>(x); }
    case ABSFF_FLOAT32: { float x; std::memcpy(&x, p + 4 * f, 4); return x; }
    case ABSFF_FLOAT64: { double x; std::memcpy(&x, p + 8 * f, 8); return static_cast<float>(x); }
    // The byte is read as signed whatever char is on the platform: 0xFF gives -1, not 255.
    case ABSFF_CHAR8: return static_cast<float>(static_cast<signed char>(p[f]));
    default: return 0.0f;
  }
}

// A float32 read from a frame, stored as value f of the variable in its type.
int StoreFrameValue(AbsffVar* v, int64_t f, float value) {
  // Eight bytes hold the widest type handled below. FMT1_SetVarValues copies one value of the
  // variable's own width from the front.
  unsigned char one[8];
  switch (v->value_type) {
    // The integer casts cut toward zero, so 2.9 is stored as 2 and -2.9 as -2.
    case ABSFF_INT16: { int16_t x = static_cast<int16_t>(value); std::memcpy(one, &x, 2); break; }
    case ABSFF_INT32: { int32_t x = static_cast<int32_t>(value); std::memcpy(one, &x, 4); break; }
    case ABSFF_INT64: { int64_t x = static_cast<int64_t>(value); std::memcpy(one, &x, 8); break; }
    case ABSFF_FLOAT64: { double x = value; std::memcpy(one, &x, 8); break; }
    case ABSFF_CHAR8: one[0] = static_cast<unsigned char>(static_cast<signed char>(value)); break;
    default: std::memcpy(one, &value, 4); break;
  }
  int64_t start = f, count = 1;
  return FMT1_SetVarValues(v, one, &start, &count);
}

int WriteHeaderItem(FMT1_Diskio_Interface* f, const void* data, size_t size, size_t count) {
  // The position is set from write_offset for each item, because header probes such as
  // FMT1_ReadHeader move the stream behind the flush's back.
  if (!SeekTo(f->stream, f->write_offset)) return -1;
  if (std::fwrite(data, size, count, f->stream) != count) {
    std::clearerr(f->stream);
    return -1;
  }
  // The offset advances only after a complete write, so after a failure it still points at the
  // item that was not written.
  f->write_offset += static_cast<long long>(size * count);
  return 1;
}

int FileSlotOne(AbsffFile*) { return 1; }
// A child record the file keeps in its tables is freed with the file
// (DestructChildInterfaces), which may still write from it; any other is
// freed when its element lets go of it.
int FreeChild(AbsffFile* file, void* child) {
  // This releases the record's own block. What the record holds is released by its DestructVar or
  // DestructAttr slot, which applies the same FMT1_Registered test, so both steps must see the
  // same registration.
  if (child && !FMT1_Registered(file, child)) std::free(child);
  return 1;
}
int IsCoordVar(AbsffFile*, const char*) { return 0; }
AbsffVar* ConstructCoordVar(AbsffFile*, const char*) { return nullptr; }

int CloseFile(AbsffFile* file) {
  auto* f = Fmt(file);
  if (!f) return -1;
  // Only the stream goes; the tables, the buffered header and the frame count stay. Clearing the
  // pointer keeps FMT1_DestructFile from closing it a second time.
  if (f->stream) std::fclose(f->stream);
  f->stream = nullptr;
  f->is_open = 0;
  return 1;
}

int SetFile(AbsffFile* file, const char* path, char mode) {
  if (!file) return -1;
  if (file->is_open) {
    // The old file is torn down before the new path is tried, so a failed open leaves the record
    // closed, not back on its former file.
    FMT1_DestructFile(file);
    file->is_open = 0;
  }
  if (FMT1_OpenFile(file, path, mode) == -1) return -1;
  std::free(file->path);
  file->path = Absff_CopyString(path);
  FMT1_GatherFileInfo(file);
  return 1;
}

int ResetDataOffset(AbsffFile* file) {
  if (!file) return -1;
  // The next flush then starts at frame 0 again and rewrites what is already in the file or, where
  // append mode keeps the header, adds those frames once more at the end.
  Fmt(file)->frames_written = 0;
  return 1;
}

int ResetFile(AbsffFile* file) {
  if (!file) return -1;
  if (file->is_writable) Fmt(file)->write_offset = 0;
  return 1;
}

int BufferLabel(AbsffFile* file, const char* text) {
  if (!file || !text) return -1;
  // The old label goes before the new one is copied, so text must not point into it. The label
  // should begin with "FMT1": the flush writes it at offset 0, and FMT1_CheckHeader accepts a file
  // by those four bytes.
  std::free(Fmt(file)->hdr_label);
  Fmt(file)->hdr_label = Absff_CopyString(text);
  return 1;
}
int BufferStartTime(AbsffFile* file, double t) {
  if (!file) return -1;
  Fmt(file)->hdr_start_time = static_cast<float>(t);
  return 1;
}
int BufferDt(AbsffFile* file, double dt) {
  if (!file) return -1;
  Fmt(file)->hdr_dt = static_cast<float>(dt);
  return 1;
}
int BufferFrameSize(AbsffFile* file, int n) {
  if (!file) return -1;
  // Set n before the first flush. Header size and frame stride both come from it, and frames
  // already written are not moved when it changes.
  Fmt(file)->hdr_nvalues = n;
  return 1;
}
int BufferDatatype(AbsffFile* file, int type) {
  if (!file) return -1;
  // The code is only recorded in the header; the flush writes float32 frames whatever it says.
  // HeaderFits refuses a file whose code is outside 1 to 5.
  Fmt(file)->hdr_datatype = type;
  return 1;
}

float ReadHeaderFloat(AbsffFile* file, long offset, float buffered) {
  auto* f = Fmt(file);
  if (!f) return -1.0f;
  // While writing, the buffered value is the current one; the file may not have a header yet.
  if (f->is_writable) return buffered;
  float v = 0;
  if (!SeekTo(f->stream, offset)) return -1.0f;
  if (std::fread(&v, sizeof v, 1, f->stream) != 1) {
    std::clearerr(f->stream);
    return -1.0f;
  }
  return v;
}
// The label fills bytes 0 to 79, so the start time is at 80 and the time step at 84. An answer of
// -1 can mean a failed read as well as a stored -1.
float GetStartTime(AbsffFile* file) { return ReadHeaderFloat(file, 80, file ? Fmt(file)->hdr_start_time : 0); }
float GetDt(AbsffFile* file) { return ReadHeaderFloat(file, 84, file ? Fmt(file)->hdr_dt : 0); }

int Get_DataType(AbsffFile* file) {
  if (!file) return -1;
  return file->is_writable ? Fmt(file)->hdr_datatype : FMT1_GetDataType(Fmt(file)->stream);
}

int Get_HeaderSize(AbsffFile* file) {
  if (!file) return -1;
  // 96 bytes are the label (80) and four 4-byte fields; each column adds a position of three
  // float32. Ten columns give 96 + 120 = 216.
  return file->is_writable ? 96 + 12 * Fmt(file)->hdr_nvalues : FMT1_GetHeaderSize(Fmt(file)->stream);
}

int SetAppendMode(AbsffFile* file, short on) {
  if (!file) return -1;
  // With this on, FMT1_FlushFile leaves a recognised header as it is and puts new frames at the
  // end of the file.
  Fmt(file)->append_mode = on;
  return 1;
}

int SetMetadataInterface(AbsffFile* file, int index, AbsffAttr* attr) {
  auto* f = Fmt(file);
  if (!f || !attr || index < 0 || !EnsureTables(f, index)) return -1;
  // From here on the file owns the record and frees it in FMT1_DestructChildInterfaces, so
  // register it at one column only. A record replaced here is not freed; it becomes unregistered,
  // and FreeChild may free it again.
  f->position_attrs[index] = attr;
  return 1;
}

int SetMetadataValues(AbsffFile* file, int index, void* data, int64_t start, int64_t count) {
  auto* f = Fmt(file);
  if (!f || !f->position_attrs || index < 0 || index >= f->table_size || !f->position_attrs[index]) return -1;
  return FMT1_SetAttrValues(f->position_attrs[index], data, start, count);
}

int SetVariableInterface(AbsffFile* file, int index, AbsffVar* var) {
  auto* f = Fmt(file);
  if (!f || !var || index < 0 || !EnsureTables(f, index)) return -1;
  // The column index decides the value's place in every frame. Column 0 matters most: its length
  // tells the flush and the full fill how many frames there are.
  f->frame_vars[index] = var;
  return 1;
}

int SetVariableValues(AbsffFile* file, int index, void* data, int64_t* start, int64_t* count) {
  auto* f = Fmt(file);
  if (!f || !f->frame_vars || index < 0 || index >= f->table_size || !f->frame_vars[index]) return -1;
  // start and count are frame numbers within this one column. Values added at its end lengthen the
  // variable, which is how the next flush sees new frames.
  return FMT1_SetVarValues(f->frame_vars[index], data, start, count);
}

char* CreateIndexedName(AbsffFile*, const char* base, int index) { return Absff_CreateIndexedName(base, index); }
char* RecreateNameAndIndex(AbsffFile*, char* stored, int* index) { return Absff_RecreateNameAndIndex(stored, index); }

}  // namespace

// ---- entry points ------------------------------------------------------------------------------

void FMT1_Funcinit_Diskio(AbsffFile* file) {
  file->ConstructGlobalAttr = FMT1_ConstructGlobalAttr;
  file->ConstructVar = FMT1_ConstructVar;
  file->FlushFile = FMT1_FlushFile;
  file->DestructFile = FMT1_DestructFile;
  file->FreeChildInterface = FreeChild;
  file->DestructChildInterfaces = FMT1_DestructChildInterfaces;
  file->IsCoordVar = IsCoordVar;
  file->ConstructCoordVar = ConstructCoordVar;
  file->SetFile = SetFile;
  file->ResetDataOffset = ResetDataOffset;
  file->ResetFile = ResetFile;
  file->CloseFile = CloseFile;
  file->BufferLabel = BufferLabel;
  file->BufferStartTime = BufferStartTime;
  file->BufferDt = BufferDt;
  file->BufferFrameSize = BufferFrameSize;
  file->BufferDatatype = BufferDatatype;
  file->GetStartTime = GetStartTime;
  file->GetDt = GetDt;
  file->GetDataType = Get_DataType;
  file->GetHeaderSize = Get_HeaderSize;
  file->SetAppendMode = SetAppendMode;
  file->SetMetadataInterface = SetMetadataInterface;
  file->SetMetadataValues = SetMetadataValues;
  file->SetVariableInterface = SetVariableInterface;
  file->SetVariableValues = SetVariableValues;
  file->FillAllVariableValues = FMT1_FillAllVariableValues;
  file->FillVariableValues = FMT1_FillVariableValues;
  file->OpenFile = FMT1_OpenFile;
  file->GatherFileInfo = FMT1_GatherFileInfo;
  file->CreateIndexedName = CreateIndexedName;
  file->RecreateNameAndIndex = RecreateNameAndIndex;
  file->Spare = nullptr;
  (void)FileSlotOne;
}

namespace {

// A header read for the first time: its count of variables and their
// positions must fit in the file and its values must have a known type,
// else nothing later computed from them (sizes, offsets, frame counts) can
// be trusted.
bool HeaderFits(FILE* s, const char* path) {
  int32_t fields[2] = {0, 0};  // count at 88, value type at 92
  // The size stays -1 when a seek or read fails, so a file too short to hold both fields fails the
  // test below as well.
  long long size = -1;
  if (fseeko(s, 88, SEEK_SET) == 0 && std::fread(fields, 4, 2, s) == 2 && fseeko(s, 0, SEEK_END) == 0)
    size = static_cast<long long>(ftello(s));
  std::clearerr(s);
  const long long n = fields[0];
  // The sum is done in 64 bits, so a huge count cannot wrap to a small size. With 100 variables
  // the file needs at least 96 + 1200 = 1296 bytes.
  if (size < 96 || n < 0 || 96 + 12 * n > size) {
    std::fprintf(stderr, "File '%s' has a damaged FMT1 header: %lld variables do not fit in its %lld bytes\n", path,
                 n, size < 0 ? 0 : size);
    Absff_NoteRefusal();
    return false;
  }
  if (fields[1] < 1 || fields[1] > 5) {
    std::fprintf(stderr, "File '%s' has a damaged FMT1 header: unknown value type %d\n", path,
                 static_cast<int>(fields[1]));
    Absff_NoteRefusal();
    return false;
  }
  // The stream is left just past the label, where FMT1_CheckHeader had put it.
  fseeko(s, 80, SEEK_SET);
  return true;
}

}  // namespace

AbsffFile* FMT1_ConstructFile(const char* path, char mode) {
  // Zeroed memory matters: it gives no stream, empty tables and a count of 0 frames written, which
  // the open modes and the first registration rely on.
  auto* f = static_cast<FMT1_Diskio_Interface*>(std::calloc(1, sizeof(FMT1_Diskio_Interface)));
  if (!f) return nullptr;
  FMT1_Funcinit_Diskio(f);
  if (FMT1_OpenFile(f, path, mode) == -1) {
    std::free(f);
    return nullptr;
  }
  f->path = Absff_CopyString(path);
  // The result is ignored on purpose of the flow: a new, empty file has no count to read and
  // answers -1, yet is open and usable.
  FMT1_GatherFileInfo(f);
  std::fprintf(stderr, "Successfully opened FMT1 file '%s' in mode '%c' \n", path, mode);
  return f;
}

int FMT1_IsA(const char* path) {
  FILE* s = path ? std::fopen(path, "rb") : nullptr;
  if (!s) return 0;
  int ok = FMT1_CheckHeader(s);
  if (!ok) {
    std::fclose(s);
    std::fprintf(stderr, "File '%s' does not seem to be a FMT1 file \n", path);
    return 0;
  }
  ok = HeaderFits(s, path);
  std::fclose(s);
  return ok ? 1 : 0;
}

int FMT1_OpenFile(AbsffFile* file, const char* path, char mode) {
  auto* f = Fmt(file);
  if (!f || !path) return -1;
  switch (mode) {
    case 'r': {
      FILE* s = std::fopen(path, "rb");
      if (!s) {
        // Whether a file is there is asked without touching the path.
        struct stat st{};
        if (stat(path, &st) != 0) std::fprintf(stderr, "File '%s' not found or has no data in it\n", path);
        std::fprintf(stderr, "File '%s' does not seem to be a FMT1 file \n", path);
        return -1;
      }
      if (!FMT1_CheckHeader(s)) {
        std::fprintf(stderr, "File '%s' does not seem to be a FMT1 file \n", path);
        std::fclose(s);
        return -1;
      }
      if (!HeaderFits(s, path)) {
        std::fclose(s);
        return -1;
      }
      // The record is changed only after both header checks have passed, so a refused file leaves
      // it as it was.
      f->stream = s;
      f->is_open = 1;
      f->is_writable = 0;
      break;
    }
    case 'w': {
      FILE* s = std::fopen(path, "w+b");
      if (!s) return -1;
      f->stream = s;
      f->is_open = 1;
      f->is_writable = 1;
      f->frames_written = 0;  // the file is empty again
      break;
    }
    case 'a': {
      // A file still open for update is kept with its offsets, so asking again at each step costs
      // nothing.
      if (f->is_open && f->is_writable && f->stream) return 1;
      // For update, not for appending: the flush places every write itself.
      FILE* s = std::fopen(path, "r+b");
      if (!s) s = std::fopen(path, "w+b");
      if (!s) return -1;
      // frames_written is not reset here, unlike in mode 'w'. A record that closes and reopens its
      // file therefore goes on after the last frame it wrote.
      f->stream = s;
      f->is_open = 1;
      f->is_writable = 1;
      break;
    }
    default:
      return -1;
  }
  // This is 80 after the header checks of mode 'r' and 0 for a file just opened for writing.
  f->write_offset = static_cast<long long>(ftello(f->stream));
  return 1;
}

int FMT1_GatherFileInfo(AbsffFile* file) {
  auto* f = Fmt(file);
  if (!f) return -1;
  int n = 0;
  int r = FMT1_inquire(f->stream, nullptr, &n, nullptr, nullptr);
  // A file without variables is a success and leaves the name lists untouched.
  if (r == -1 || n <= 0) return r == -1 ? -1 : 1;
  auto* vars = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
  auto* atts = static_cast<char**>(std::calloc(static_cast<size_t>(n), sizeof(char*)));
  if (!vars || !atts) {
    std::free(vars);
    std::free(atts);
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    vars[i] = FMT1_varname(f->stream, i);
    atts[i] = FMT1_attname(f->stream, i);
  }
  f->varnames = vars;
  f->attnames = atts;
  f->nvars = f->natts = n;
  return 1;
}

int FMT1_FlushFile(AbsffFile* file) {
  auto* f = Fmt(file);
  if (!f || !f->is_writable || !f->stream) return -1;
  const int n = f->hdr_nvalues;
  // Append mode alone is not enough: a new file has no header yet, so the first flush must still
  // write one.
  const bool keep_header = f->append_mode && FMT1_ReadHeader(f->stream);
  if (!keep_header) {
    f->write_offset = 0;
    // The label field: at most 79 characters and a NUL, the rest zero.
    char label[80] = {};
    // The array starts zeroed and at most 79 bytes are copied, so byte 79 stays NUL even for a
    // longer label.
    std::strncpy(label, f->hdr_label ? f->hdr_label : "", 79);
    int32_t count = n, type = f->hdr_datatype;
    WriteHeaderItem(f, label, 1, 80);
    WriteHeaderItem(f, &f->hdr_start_time, 4, 1);
    WriteHeaderItem(f, &f->hdr_dt, 4, 1);
    WriteHeaderItem(f, &count, 4, 1);
    WriteHeaderItem(f, &type, 4, 1);
    for (int i = 0; i < n; ++i) {
      AbsffAttr* a = f->position_attrs && i < f->table_size ? f->position_attrs[i] : nullptr;
      if (a) {
        // The whole header is rewritten, but FMT1_FlushMetadataValues skips an attribute that has
        // not changed. Without this mark a second flush would take the zero branch below and wipe
        // the position.
        static_cast<FMT1_Metadata_Interface*>(a)->values_changed = 1;
        if (FMT1_FlushMetadataValues(a) == 1) continue;
      }
      // A column without its position: zeros keep the frames where the
      // header says they are.
      const float zero[3] = {0, 0, 0};
      // The offset is set from the column number because a failed attribute may have left it
      // elsewhere: column 2 belongs at 96 + 24 = 120.
      f->write_offset = 96 + 12LL * i;
      WriteHeaderItem(f, zero, 4, 3);
    }
  }
  if (f->frame_vars && n > 0) {
    if (!EnsureFrameBuffer(f, n)) return -1;
    // Column 0 sets the number of frames; if it is not registered, the length is 0.
    const int64_t T = f->table_size > 0 ? Length(f->frame_vars[0]) : 0;
    const int64_t W = f->frames_written;
    // More frames written than the variable holds means the two no longer agree, so nothing is
    // written.
    if (W > T) return -1;
    const long long header = 96 + 12LL * n;
    // With n = 10, W = 3 and T = 5, frames 3 and 4 go to 216 + 40 * 3 = 336 and to 376; frames 0
    // to 2 are not touched.
    for (int64_t frame = W; frame < T; ++frame) {
      for (int i = 0; i < n; ++i) {
        AbsffVar* v = i < f->table_size ? f->frame_vars[i] : nullptr;
        f->frame_buffer[i] = v ? FrameValue(v, frame) : 0.0f;
      }
      bool placed = keep_header ? fseeko(f->stream, 0, SEEK_END) == 0 : SeekTo(f->stream, header + 4LL * n * frame);
      if (!placed || std::fwrite(f->frame_buffer, 4, static_cast<size_t>(n), f->stream) != static_cast<size_t>(n)) {
        std::clearerr(f->stream);
        return -1;
      }
      // The count moves on after each complete frame, so a flush that fails midway resumes at the
      // frame that failed.
      f->frames_written = static_cast<int>(frame + 1);
    }
    f->frames_written = static_cast<int>(T);
  }
  return std::fflush(f->stream) == 0 ? 1 : -1;
}

int FMT1_DestructFile(AbsffFile* file) {
  auto* f = Fmt(file);
  if (!f) return -1;
  if (f->stream) std::fclose(f->stream);
  // With the stream gone, a flush during the shared teardown can only answer -1. Values that must
  // reach the file have to be flushed before this call.
  f->stream = nullptr;
  std::free(f->hdr_label);
  f->hdr_label = nullptr;
  f->is_open = 0;
  return Absff_DestructDiskio(f);
}

int FMT1_Registered(AbsffFile* file, const void* child) {
  auto* f = Fmt(file);
  if (!f || !child) return 0;
  // Records are matched by address, not by name, in both tables. The answer decides who frees a
  // record, so it must be asked while the tables still exist.
  for (int i = 0; i < f->table_size; ++i)
    if ((f->frame_vars && f->frame_vars[i] == child) || (f->position_attrs && f->position_attrs[i] == child)) return 1;
  return 0;
}

int FMT1_DestructChildInterfaces(AbsffFile* file) {
  auto* f = Fmt(file);
  if (!f) return -1;
  for (int i = 0; f->frame_vars && i < f->table_size; ++i)
    if (f->frame_vars[i]) {
      // First what the record holds, then its block. FMT1_DestructVar is called directly because
      // the record's DestructVar slot does nothing for a registered variable.
      FMT1_DestructVar(f->frame_vars[i]);
      std::free(f->frame_vars[i]);
    }
  std::free(f->frame_vars);
  f->frame_vars = nullptr;
  for (int i = 0; f->position_attrs && i < f->table_size; ++i)
    if (f->position_attrs[i]) {
      FMT1_DestructAttr(f->position_attrs[i]);
      std::free(f->position_attrs[i]);
    }
  std::free(f->position_attrs);
  f->position_attrs = nullptr;
  // The size is cleared after both loops, since the second still needs it. With null tables and
  // size 0, a repeated call frees nothing.
  f->table_size = 0;
  std::free(f->frame_buffer);
  f->frame_buffer = nullptr;
  f->frame_buffer_size = 0;
  return 1;
}

namespace {

// Reads column `index` (or every column when index < 0) of every frame.
int Fill(FMT1_Diskio_Interface* f, int index) {
  const int n = FrameSize(f);
  if (!f->frame_vars || f->table_size == 0) return -1;
  if (index >= 0 && (index >= f->table_size || !f->frame_vars[index])) return -1;
  if (index < 0 && !f->frame_vars[0]) return -1;
  if (!EnsureFrameBuffer(f, n)) return -1;
  const long long header = Get_HeaderSize(f);
  AbsffVar* lead = f->frame_vars[index < 0 ? 0 : index];
  // The count is taken once, before any value is stored, so storing cannot lengthen the loop.
  const int64_t frames = Length(lead);
  for (int64_t frame = 0; frame < frames; ++frame) {
    // With ten columns, column 3 of frame 2 is at 216 + 80 + 12 = 308. A full read starts at the
    // frame itself and takes n values.
    long long offset = header + 4LL * n * frame + (index < 0 ? 0 : 4LL * index);
    size_t want = index < 0 ? static_cast<size_t>(n) : 1;
    if (!SeekTo(f->stream, offset)) return -1;
    // A short read ends the fill with -1, but the frames before it have already been stored in
    // their variables.
    if (std::fread(f->frame_buffer, 4, want, f->stream) != want) {
      std::fprintf(stderr, "Error while reading. Number read = %d\n", n);
      std::clearerr(f->stream);
      return -1;
    }
    if (index >= 0) {
      StoreFrameValue(lead, frame, f->frame_buffer[0]);
    } else {
      // The tables can be shorter or longer than a frame and may have gaps; columns without a
      // variable are read and dropped.
      for (int i = 0; i < n && i < f->table_size; ++i)
        if (f->frame_vars[i]) StoreFrameValue(f->frame_vars[i], frame, f->frame_buffer[i]);
    }
  }
  return 1;
}

}  // namespace

int FMT1_FillAllVariableValues(AbsffFile* file) { return file ? Fill(Fmt(file), -1) : -1; }
int FMT1_FillVariableValues(AbsffFile* file, int index) { return file && index >= 0 ? Fill(Fmt(file), index) : -1; }

// ---- probes ------------------------------------------------------------------------------------

int FMT1_CheckHeader(FILE* stream) {
  if (!stream) return 0;
  char label[80];
  // Reading starts at the current position, so the stream must stand at offset 0; FMT1_ReadHeader
  // rewinds first. On success it is left at 80.
  if (std::fread(label, 1, 80, stream) != 80) {
    std::clearerr(stream);
    return 0;
  }
  return std::memcmp(label, "FMT1", 4) == 0 ? 1 : 0;
}

int FMT1_ReadHeader(FILE* stream) { return SeekTo(stream, 0) ? FMT1_CheckHeader(stream) : 0; }

int FMT1_GetFrameSize(FILE* stream) {
  if (!stream) return -1;
  int32_t n = 0;
  if (!SeekTo(stream, 88) || std::fread(&n, 4, 1, stream) != 1) {
    std::clearerr(stream);
    return 0;
  }
  // The count is returned as stored, without a range check; HeaderFits does that when a file is
  // opened for reading.
  return n;
}

int FMT1_GetHeaderSize(FILE* stream) {
  if (!stream) return -1;
  if (!SeekTo(stream, 88)) return 0;
  int32_t n = 0;
  if (std::fread(&n, 4, 1, stream) != 1) {
    std::clearerr(stream);
    return -1;
  }
  return 96 + 12 * n;
}

int FMT1_GetDataType(FILE* stream) {
  if (!stream) return -1;
  int32_t t = 0;
  if (!SeekTo(stream, 92) || std::fread(&t, 4, 1, stream) != 1) {
    std::clearerr(stream);
    return -1;
  }
  return t;
}

int FMT1_Get_FrameSize(AbsffFile* file) {
  if (!file) return -1;
  return file->is_writable ? Fmt(file)->hdr_nvalues : FMT1_GetFrameSize(Fmt(file)->stream);
}
