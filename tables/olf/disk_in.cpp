// The data-file reader: plays an FMT1 time-series file (frames chosen by
// the simulation time) or an ASCII file of numbers (frames in file order)
// into val, one frame per step.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/msg.h"
#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/debug.h"
#include "shell/shell.h"
#include "tables/olf/olf.h"

// RESET opens the file, tells its format from the label and sizes val if nothing is allocated yet;
// PROCESS then reads one frame into val. An FMT1 header supplies the array size, the step and the
// positions, while an ASCII file relies on nx and ny given through SET. The allocated flag links
// these: clearing it makes the next RESET size the array afresh. With leave_open off the file is
// opened and closed around each step, and lastpos carries the ASCII position across. When val is
// replaced or freed in a living element, messages pointing into the old rows are moved or removed
// first.
int DEBUG_DiskIn = 0;

namespace {

// The 80-byte label and four values of 4 bytes: start time, step, number of variables and data
// type. The positions begin right after it.
constexpr int kHeaderBytes = 96;

// Bytes per stored value for each FMT1 data type; the codes must match the switch in
// ReadFMT1Values. An unknown code gives 0, on which that function reads nothing.
int TypeSize(int code) {
  switch (code) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
  }
}

// Gives -1 when the size cannot be had. ReadFMT1Header then skips its size check, while
// ReadFMT1Values reads no frame.
long long FileSize(FILE* fp) {
  struct stat st;
  if (fstat(fileno(fp), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// Lets go of the rows `old` (nx by ny values) that d->val no longer holds.
// Messages reading a value the present rows still have (the same row and
// column) read it there from now on; the others are removed, so that no
// message reads a freed row.
void ReleaseRows(disk_in_type* d, float** old, int nx, int ny, bool dying = false) {
  if (!old) return;
  for (int i = 0; i < nx && !dying; ++i) {
    // Bytes of a whole old row, while the remapping below covers just the part both shapes have.
    // If ny goes from 10 to 6, messages into the first 24 bytes move to the new row and those left
    // in the 40 old bytes are removed.
    const size_t bytes = sizeof(float) * static_cast<size_t>(ny > 0 ? ny : 0);
    if (d->val && i < d->nx && d->ny > 0 && old[i] && d->val[i])
      RemapMsgData(d, old[i], sizeof(float) * static_cast<size_t>(ny < d->ny ? ny : d->ny), d->val[i]);
    if (old[i]) DeleteMsgReferringToData(d, old[i], bytes);
  }
  // Freeing comes last because the loop above looks messages up by the old row addresses.
  for (int i = 0; i < nx; ++i) std::free(old[i]);
  std::free(old);
}

void FreeVal(disk_in_type* d, bool dying = false) {
  float** old = d->val;
  // With val already null ReleaseRows finds no new rows to move messages to, so it removes the
  // messages that read the old ones. nx and ny must still describe the old rows here.
  d->val = nullptr;
  ReleaseRows(d, old, d->nx, d->ny, dying);
  std::free(d->tempdata);
  d->tempdata = nullptr;
  d->allocated = 0;
}

// Gives zeroed rows or nothing at all: on failure val is null again and allocated is not set. It
// overwrites val without freeing it, so the caller must have taken the old rows away first.
bool AllocVal(disk_in_type* d) {
  if (d->nx <= 0 || d->ny <= 0) return false;
  d->val = static_cast<float**>(std::calloc(static_cast<size_t>(d->nx), sizeof(float*)));
  if (!d->val) return false;
  for (int i = 0; i < d->nx; ++i) {
    d->val[i] = static_cast<float*>(std::calloc(static_cast<size_t>(d->ny), sizeof(float)));
    if (!d->val[i]) {
      for (int j = 0; j < i; ++j) std::free(d->val[j]);
      std::free(d->val);
      d->val = nullptr;
      return false;
    }
  }
  d->allocated = 1;
  return true;
}

void Close(disk_in_type* d) {
  if (d->is_open && d->fp) std::fclose(d->fp);
  d->fp = nullptr;
  d->is_open = 0;
}

// The numbers at the start of a line, up to the first text that is not one.
void LineNumbers(const std::string& line, std::vector<float>& out) {
  const char* p = line.c_str();
  for (;;) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    // strtod skips leading blanks and leaves end at p when it converts nothing, which ends the
    // scan. "1 2.5 x 3" gives 1 and 2.5.
    if (end == p) return;
    out.push_back(static_cast<float>(v));
    p = end;
  }
}

bool ReadLine(FILE* fp, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(fp)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts; false means the end of the file with nothing read.
  // A blank line inside the file gives true and an empty string.
  return !line.empty();
}

// One ASCII frame of nx ny numbers, the first index running fastest.
void AsciiStep(disk_in_type* d) {
  // Process has just reopened the file at its start, so the reading goes back to where the last
  // step ended. A file left open already stands there.
  if (!d->leave_open) std::fseek(d->fp, d->lastpos, SEEK_SET);
  const long total = static_cast<long>(d->nx) * d->ny;
  long k = 0;
  std::string line;
  std::vector<float> numbers;
  bool rewound_empty = false;
  while (k < total) {
    if (!ReadLine(d->fp, line)) {
      // A whole pass from the start that stored nothing means the file has
      // no numbers: looping would never end.
      if (!d->loop || rewound_empty) return;
      std::rewind(d->fp);
      rewound_empty = true;
      continue;
    }
    numbers.clear();
    LineNumbers(line, numbers);
    if (!numbers.empty()) rewound_empty = false;
    // With nx 3, number k = 4 lands in val[1][1]. Numbers left on a line once the frame is full
    // are dropped, since the next frame starts on the next line.
    for (size_t n = 0; n < numbers.size() && k < total; ++n, ++k)
      d->val[k % d->nx][k / d->nx] = numbers[n];
  }
}

}  // namespace

// A file shorter than the 80-byte label counts as ASCII. In that case the stream is put back to
// the start for AsciiStep; after a match it stands past the label.
int CheckFMT1Header(FILE* fp, Element*) {
  char label[80];
  if (std::fread(label, 1, 80, fp) == 80 && std::memcmp(label, "FMT1", 4) == 0) return 1;
  std::rewind(fp);
  return 0;
}

// Closes fp on each failure, so the caller must not close it again; on success fp stays open and
// belongs to the caller.
int ReadFMT1Header(FILE* fp, Element* element) {
  disk_in_type* d = static_cast<disk_in_type*>(element);
  auto fail = [&](const char* why) {
    if (why) ErrorMessage("DiskIn", why, d);
    std::fclose(fp);
    return 0;
  };
  std::rewind(fp);
  char label[80];
  if (std::fread(label, 1, 80, fp) != 80 || std::memcmp(label, "FMT1", 4) != 0) {
    ReportError("disk_in: '%s' is not an FMT1 file\n", d->filename ? d->filename : "");
    return fail(nullptr);
  }
  int32_t n = 0, type = 0;
  if (std::fread(&d->start_time, 4, 1, fp) != 1 || std::fread(&d->dt, 4, 1, fp) != 1 || std::fread(&n, 4, 1, fp) != 1) {
    // A datatype of -1 keeps ReadFMT1Values from using what was read of a broken header.
    d->datatype = -1;
    return fail("FMT1 header cut short");
  }
  d->ny = n;
  d->nx = 1;
  if (std::fread(&type, 4, 1, fp) != 1) {
    d->datatype = -1;
    return fail("FMT1 header cut short");
  }
  d->datatype = type;
  if (type == -1 || n <= 0) return fail("FMT1 header holds no variables");
  // Keeps 12 * n + 96, the header size formed below, within an int.
  if (n > (INT32_MAX - kHeaderBytes) / 12) return fail("FMT1 header claims more variables than the file holds");
  // The header is checked against the file before anything is sized by it.
  const long long size = FileSize(fp);
  if (size >= 0 && static_cast<long long>(n) * 12 > size - kHeaderBytes)
    return fail("FMT1 header claims more variables than the file holds");
  // Written as a negated test so that a step that is not a number is refused as well.
  if (!(d->dt > 0)) return fail("FMT1 file has a step of zero or less");
  // Offset of the first frame: each variable has three 4-byte coordinates, so 10 variables give
  // 120 + 96 = 216.
  d->header_size = 12 * n + kHeaderBytes;
  std::free(d->tempdata);
  // The extra byte per variable keeps the buffer from having size zero when the type is unknown.
  d->tempdata = static_cast<char*>(std::calloc(static_cast<size_t>(n), static_cast<size_t>(TypeSize(type)) + 1));
  if (!d->tempdata) return fail("out of memory");
  for (interpol_struct** t : {&d->xpts, &d->ypts, &d->zpts}) {
    interpol_struct* grown = realloc_interpol(*t, n);
    // A table that was already large enough comes back unchanged and needs no new count. A new one
    // is stored through InterpolAssign, which also releases the old one.
    if (grown != *t) InterpolAssign(t, grown);
  }
  std::vector<float> pos(static_cast<size_t>(n) * 3);
  if (std::fseek(fp, kHeaderBytes, SEEK_SET) != 0 || std::fread(pos.data(), 12, static_cast<size_t>(n), fp) != static_cast<size_t>(n))
    return fail("FMT1 positions cut short");
  // The coordinates lie as x, y, z per variable, so variable 2 takes pos[6], pos[7] and pos[8].
  for (int k = 0; k < n; ++k) {
    if (d->xpts) d->xpts->table[k] = pos[3 * k];
    if (d->ypts) d->ypts->table[k] = pos[3 * k + 1];
    if (d->zpts) d->zpts->table[k] = pos[3 * k + 2];
  }
  return 1;
}

// Returns 1 when a whole frame was stored. In the other cases, such as a time before the first or
// after the last frame, val keeps the values it had.
int ReadFMT1Values(FILE* fp, Element* element) {
  disk_in_type* d = static_cast<disk_in_type*>(element);
  if (!d->tempdata || d->datatype == -1 || !d->val) return 0;
  const int size = TypeSize(d->datatype);
  if (size == 0 || !(d->dt > 0)) return 0;
  // The frame is bounded by the frames the file holds before any offset is
  // formed, so that a tiny step or a late time seeks nowhere.
  const long long frame_bytes = static_cast<long long>(d->ny) * size;
  const long long file_bytes = FileSize(fp);
  if (frame_bytes <= 0 || file_bytes < d->header_size) return 0;
  const long long frames = (file_bytes - d->header_size) / frame_bytes;
  // At time 0.25 with offset 0 and a step of 0.1 this gives 2.5, so frame 2 is played until the
  // time reaches 0.3.
  double t = (simulation_time - d->time_offset) / d->dt;
  // The negated tests also turn away a value that is not a number. They must come before the cast,
  // which is undefined for a double that does not fit.
  if (!(t >= 0) || !(t < static_cast<double>(frames))) return 0;
  const long long k = static_cast<long long>(t);
  long long offset = 0;
  if (__builtin_mul_overflow(k, frame_bytes, &offset) || __builtin_add_overflow(offset, d->header_size, &offset))
    return 0;
  if (fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  // The frame is read as a single item, so a partial one counts as a failure and does not reach
  // val.
  if (std::fread(d->tempdata, static_cast<size_t>(size) * d->ny, 1, fp) != 1) return 0;
  for (int i = 0; i < d->ny; ++i) {
    const char* p = d->tempdata + static_cast<size_t>(i) * size;
    float v = 0;
    switch (d->datatype) {
      case 2: { int16_t x; std::memcpy(&x, p, 2); v = x; break; }
      case 3: { int32_t x; std::memcpy(&x, p, 4); v = static_cast<float>(x); break; }
      case 4: std::memcpy(&v, p, 4); break;
      case 5: { double x; std::memcpy(&x, p, 8); v = static_cast<float>(x); break; }
      default: break;
    }
    // FMT1 data fills row 0, matching the nx of 1 set by the header.
    d->val[0][i] = v;
  }
  return 1;
}

namespace {

int Reset(disk_in_type* d) {
  Close(d);
  FILE* fp = d->filename ? std::fopen(d->filename, "r") : nullptr;
  if (!fp) {
    std::printf("Error ... cannot open filename %s\n", d->filename ? d->filename : "");
    return 0;
  }
  d->fileformat = static_cast<short>(CheckFMT1Header(fp, d));
  // Rows that exist are kept, and with them the header values read earlier.
  if (!d->allocated) {
    if (d->fileformat == 0) {
      if (d->nx <= 0 || d->ny <= 0 || !AllocVal(d)) {
        std::fclose(fp);
        return 0;
      }
    } else {
      // fp is already closed when this fails, unlike after a failed AllocVal below.
      if (!ReadFMT1Header(fp, d)) return 0;
      if (!AllocVal(d)) {
        std::fclose(fp);
        return 0;
      }
    }
  }
  if (d->leave_open) {
    // The open stream passes to the element, which closes it in Close.
    d->fp = fp;
    d->is_open = 1;
  } else {
    std::fclose(fp);
  }
  return 0;
}

int Process(disk_in_type* d) {
  if (!d->allocated) return 0;
  if (!d->is_open) {
    FILE* fp = d->filename ? std::fopen(d->filename, "r") : nullptr;
    if (!fp) {
      std::printf("cannot open filename %s\n", d->filename ? d->filename : "");
      return 0;
    }
    d->fp = fp;
    d->is_open = 1;
  }
  if (d->fileformat == 1) ReadFMT1Values(d->fp, d);
  else AsciiStep(d);
  if (!d->leave_open) {
    // The position must be taken before Close, because AsciiStep seeks back to it in the next
    // step.
    d->lastpos = std::ftell(d->fp);
    Close(d);
  }
  return 0;
}

int Set(disk_in_type* d, Action* action) {
  if (action->argc != 2 || !action->argv) return 0;
  if (SetTable(d, 2, action->argv, action->data, "xpts ypts zpts")) return 1;
  const char* field = action->argv[0];
  // The new file may hold another number of variables, so the array is dropped and the next RESET
  // reads the new header.
  if (!std::strcmp(field, "filename") && d->fileformat == 1 && d->allocated) {
    FreeVal(d);
    return 0;
  }
  const bool is_nx = !std::strcmp(field, "nx");
  if (!is_nx && std::strcmp(field, "ny") != 0) return 0;
  if (d->fileformat == 1) {
    std::printf("The size of the array is determined by the FMT1 data file at reset.\n");
    return 1;
  }
  long v = std::strtol(action->argv[1], nullptr, 10);
  if (v < 0) {
    std::printf("Cannot assign a negative size to array");
    return 1;
  }
  int& target = is_nx ? d->nx : d->ny;
  if (v == target) return 1;
  float** old = d->val;
  // Both old sizes are saved because target refers to nx or ny itself and is about to change.
  const int old_nx = d->nx, old_ny = d->ny;
  d->val = nullptr;
  std::free(d->tempdata);
  d->tempdata = nullptr;
  d->allocated = 0;
  target = static_cast<int>(v);
  // The new rows have to exist before ReleaseRows runs, so that it can move messages over to them.
  // They start at zero, and a size of 0 in either direction leaves the element without an array.
  if (d->nx > 0 && d->ny > 0) AllocVal(d);
  ReleaseRows(d, old, old_nx, old_ny);
  return 1;
}

// Relies on nx, ny and the other plain fields of the copy already being equal to those of the
// source.
void CopyOwned(disk_in_type* from, disk_in_type* to) {
  // The copy starts with its file closed and arrays of its own.
  to->fp = nullptr;
  to->is_open = 0;
  PutOwnedText(&to->filename, from->filename);
  to->val = nullptr;
  to->tempdata = nullptr;
  to->allocated = 0;
  if (from->allocated && from->val && AllocVal(to))
    for (int i = 0; i < to->nx; ++i) std::memcpy(to->val[i], from->val[i], sizeof(float) * static_cast<size_t>(to->ny));
  if (from->tempdata) {
    // The same size as ReadFMT1Header gives the buffer.
    size_t n = static_cast<size_t>(from->ny) * (static_cast<size_t>(TypeSize(from->datatype)) + 1);
    to->tempdata = static_cast<char*>(std::calloc(n ? n : 1, 1));
    if (to->tempdata) std::memcpy(to->tempdata, from->tempdata, n);
  }
  // The position tables are shared rather than copied, so each gains a user that DELETE later
  // gives back.
  for (interpol_struct* t : {to->xpts, to->ypts, to->zpts}) InterpolHold(t);
}

}  // namespace

int DiskIn(Element* element, Action* action) {
  disk_in_type* d = static_cast<disk_in_type*>(element);
  if (debug + DEBUG_DiskIn > 1) ActionHeader("DiskIn", element, action);
  switch (action->type) {
    case RESET:
      return Reset(d);
    case PROCESS:
      return Process(d);
    case SET:
      return Set(d, action);
    case SHOW: {
      const char* names[3] = {"xpts", "ypts", "zpts"};
      interpol_struct* tables[3] = {d->xpts, d->ypts, d->zpts};
      // The allocated flag is passed as the dimension: 0 shows the table as not allocated, 1 shows
      // it as one-dimensional.
      for (int i = 0; i < 3; ++i)
        if (ShowInterpol(action, names[i], tables[i], d->allocated, 50)) return 1;
      return 0;
    }
    case COPY:
      if (action->data) CopyOwned(d, static_cast<disk_in_type*>(action->data));
      return 1;
    case DELETE:
      Close(d);
      FreeVal(d, true);
      for (interpol_struct** t : {&d->xpts, &d->ypts, &d->zpts}) InterpolAssign(t, nullptr);
      return 0;
    default:
      return 0;
  }
}
