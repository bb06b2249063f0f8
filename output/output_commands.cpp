// asciidata: the binary files of the output library as text on standard
// output: the header, the time course of one variable, or all variables of
// one frame. Reads FMT1 files and, with -old, xview data files.
//
// Every count, index and offset taken from a file is checked against the
// file's size before it is used, so a damaged file or one written with the
// other byte order gives a message, never a wild read or allocation.
#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output/output.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

// Prints a binary data file as text in one of three ways. do_ascii_convert parses the options,
// opens the file and has ReadHeader fill a Header, whose n, size and header_size are the layout
// from which PrintCell and PrintFrame compute their offsets. The header is printed before its
// variable count is judged; the other two modes run only when n is at least 1 and the header fits
// in the file. PrintCell seeks from frame to frame for one variable, while PrintFrame reads one
// frame whole. The helpers borrow the stream, and do_ascii_convert closes it.
constexpr const char* kUsage = "file-name -time t -cell cell -gain g -old -xy -skip n -header";

enum Mode { NONE, CELL, TIME, HEADER };

// Text that goes to standard error follows what standard output holds so far.
[[gnu::format(printf, 1, 2)]] void ToStderr(const char* format, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

template <class T>
bool Read(FILE* fp, T* value) {
  return std::fread(value, sizeof *value, 1, fp) == 1;
}

// One value of the file's type, as a float; false at the end of the file.
bool ReadValue(FILE* fp, int type, float* out) {
  switch (type) {
    case 1: { int8_t v; if (!Read(fp, &v)) return false; *out = v; return true; }
    case 2: { int16_t v; if (!Read(fp, &v)) return false; *out = v; return true; }
    // A float has 24 significant bits, so 16777217 becomes 16777216 here; PrintFrame prints the
    // integer itself.
    case 3: { int32_t v; if (!Read(fp, &v)) return false; *out = static_cast<float>(v); return true; }
    case 4: { float v; if (!Read(fp, &v)) return false; *out = v; return true; }
    case 5: { double v; if (!Read(fp, &v)) return false; *out = static_cast<float>(v); return true; }
    default: return false;
  }
}

struct Header {
  // One byte longer than the field in the file and zero-filled, so a label that uses its full
  // width still ends in a null.
  char label[FMT1_LABEL_SIZE + 1] = {};
  float start = 0;
  float dt = 0;
  int32_t n = 0;
  int32_t type = 0;
  int32_t xmax = 0, ymax = 0;  // -old
  long long header_size = 0;   // bytes before the first frame
  int size = 0;                // bytes of one value
};

// Reads the fields one by one in file order. False means only that the bytes ran out; an
// impossible count is left in n for the caller to refuse.
bool ReadHeader(FILE* fp, bool old, Header* h) {
  if (old) {
    if (!Read(fp, &h->xmax) || !Read(fp, &h->ymax) || !Read(fp, &h->dt) || !Read(fp, &h->type)) return false;
    // Multiplied in 64 bits: xmax and ymax of 65535 give 4294967296, which no int32_t holds, so n
    // becomes -1.
    long long n = (static_cast<long long>(h->xmax) + 1) * (static_cast<long long>(h->ymax) + 1);
    h->n = n >= INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n) : -1;
    // Two negative limits can multiply to a believable count, as -3 and -3 give (-2) * (-2) = 4,
    // so the signs are tested separately.
    if (h->xmax < 0 || h->ymax < 0) h->n = -1;
    h->header_size = 16;
    h->start = 0;
  } else {
    if (std::fread(h->label, FMT1_LABEL_SIZE, 1, fp) != 1 || !Read(fp, &h->start) || !Read(fp, &h->dt) ||
        !Read(fp, &h->n) || !Read(fp, &h->type))
      return false;
    // Each variable adds 12 bytes between the fixed header and the first frame, so 100 variables
    // move the frames 1200 bytes further on.
    h->header_size = FMT1_HEADER_SIZE + 12LL * h->n;
  }
  // A type code outside 1 to 5 gives size 0, which both printing functions test before using it.
  h->size = DataSize(h->type);
  return true;
}

void PrintHeader(const Header& h, bool old) {
  if (old) {
    std::printf("%-20s = %d\n", "xmax", h.xmax);
    std::printf("%-20s = %d\n", "ymax", h.ymax);
    std::printf("%-20s = %e\n", "time step", h.dt);
  } else {
    std::printf("%.80s\n", h.label);
    std::printf("%-20s = %e\n", "start time", h.start);
    std::printf("%-20s = %e\n", "time step", h.dt);
    std::printf("%-20s = %d\n", "cellnum", h.n);
  }
  std::printf("%-20s = %d\n", "data type", h.type);
  std::printf("%-20s = %d\n", "data size", h.size);
  std::printf("\n");
}

// The value in frame k lies at header_size + (k * n + cell) * size. With a 16-byte header, 3
// variables of 4 bytes and cell 1, the offsets are 20, 32, 44. The caller must have checked that
// cell is below n.
void PrintCell(FILE* fp, const Header& h, long long file_size, int cell, bool xy, short skip) {
  if (h.size == 0) return;
  const long long stride = static_cast<long long>(h.n) * h.size;
  long long offset = h.header_size + static_cast<long long>(cell) * h.size;
  float time = h.start;
  // Only the wanted value has to fit, so a last frame cut short after it still yields a line.
  for (long frame = 0; offset + h.size <= file_size; ++frame, offset += stride) {
    if (fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0) break;
    float value = 0;
    if (!ReadValue(fp, h.type, &value)) break;
    // A skip of 0 is tested first, which keeps it out of the modulo; a skip of 10 prints frames 0,
    // 10, 20.
    if (skip == 0 || frame % skip == 0) {
      if (xy)
        std::printf("%e\t%e\n", time, value);
      else
        std::printf("%e\n", value);
    }
    // Advances for frames that are not printed too, so a printed time belongs to its own frame.
    time += h.dt;
  }
}

void PrintFrame(FILE* fp, const Header& h, long long file_size, float t, bool xy) {
  // The frame index in float32, truncated toward zero; a time before the
  // start or past the end, or a step of 0, finds no frame.
  float index = std::trunc((t - h.start) / h.dt);
  long long available = 0;
  const long long frame_bytes = static_cast<long long>(h.n) * h.size;
  const long long frames = frame_bytes > 0 ? (file_size - h.header_size) / frame_bytes : 0;
  // These comparisons also reject NaN and infinity before index is cast to an integer. An index
  // equal to frames is let through: with 5 whole frames, index 5 is the incomplete tail, whose
  // values are counted for the message.
  if (h.size > 0 && index >= 0.0f && index <= static_cast<float>(frames)) {
    long long offset = h.header_size + static_cast<long long>(index) * frame_bytes;
    long long left = file_size - offset;
    available = left > 0 ? left / h.size : 0;
    if (available > h.n) available = h.n;
    if (available == h.n && fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0) available = 0;
  }
  std::vector<unsigned char> frame;
  // n is at least 1 here, so an available of 0, left by a rejected index or a failed seek, skips
  // the read.
  if (available == h.n) {
    frame.resize(static_cast<size_t>(h.n) * h.size);
    available = static_cast<long long>(std::fread(frame.data(), static_cast<size_t>(h.size),
                                                  static_cast<size_t>(h.n), fp));
  }
  // Size 0 ends here as well, so the switch below meets only codes 1 to 5.
  if (available < h.n) {
    ToStderr("unable to read data at time %g. read %d of %d\n", t, static_cast<int>(available), h.n);
    return;
  }
  for (int i = 0; i < h.n; ++i) {
    const unsigned char* p = frame.data() + static_cast<size_t>(i) * h.size;
    if (xy) std::printf("%d\t", i);
    switch (h.type) {
      case 1: { int8_t v; std::memcpy(&v, p, 1); std::printf("%d\n", v); break; }
      case 2: { int16_t v; std::memcpy(&v, p, 2); std::printf("%d\n", v); break; }
      case 3: { int32_t v; std::memcpy(&v, p, 4); std::printf("%d\n", v); break; }
      case 4: { float v; std::memcpy(&v, p, 4); std::printf("%g\n", v); break; }
      case 5: { double v; std::memcpy(&v, p, 8); std::printf("%g\n", v); break; }
    }
  }
}

void NoMode(int argc, char** argv) {
  // The flushes on either side of the usage text keep it between earlier output and the closing
  // hint.
  std::fflush(stdout);
  printoptusage(argc, argv);
  std::fflush(stderr);
  std::printf("\n");
  std::printf("One of options -cell, -time or -header must be given.\n");
}

}  // namespace

void do_ascii_convert(int argc, char** argv) {
  initopt(argc, argv, kUsage);
  Mode mode = NONE;
  int cell = 0;
  float t = 0;
  bool old = false, xy = false;
  short skip = 0;
  int status;
  // The last of -cell, -time and -header on the line decides the mode.
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (std::strcmp(Q_optopt, "-cell") == 0) {
      mode = CELL;
      cell = std::atoi(optargv[1]);
    } else if (std::strcmp(Q_optopt, "-time") == 0) {
      mode = TIME;
      t = Atof(optargv[1]);
    } else if (std::strcmp(Q_optopt, "-header") == 0) {
      mode = HEADER;
    } else if (std::strcmp(Q_optopt, "-old") == 0) {
      old = true;
    } else if (std::strcmp(Q_optopt, "-xy") == 0) {
      xy = true;
    } else if (std::strcmp(Q_optopt, "-skip") == 0) {
      skip = static_cast<short>(std::atoi(optargv[1]));
    }
    // -gain is accepted and has no effect.
  }
  if (status < 0 || mode == NONE) {
    NoMode(argc, argv);
    return;
  }
  // During the loop optargv[1] was an option's argument; now it is the file name.
  const char* path = optargv[1];
  FILE* fp = std::fopen(path, "rb");
  if (!fp) {
    ReportErrorOnStderr("file not found : %s\n", path);
    return;
  }
  struct stat st{};
  // A failed fstat counts as size 0, which the header_size test below turns into a message.
  long long file_size = fstat(fileno(fp), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  Header h;
  if (!ReadHeader(fp, old, &h)) {
    ReportErrorOnStderr("file '%s' is too short for its header\n", path);
    std::fclose(fp);
    return;
  }
  if (mode == HEADER) {
    PrintHeader(h, old);
    std::fclose(fp);
    return;
  }
  if (h.n < 1) {
    if (h.n < 0 || (old && (h.xmax < 0 || h.ymax < 0))) {
      ReportErrorOnStderr("file '%s' gives %d variables: not a data file of this kind\n", path, h.n);
    } else {
      ToStderr("file is empty\n");
    }
    std::fclose(fp);
    return;
  }
  // Equality passes: a file with a header and no frames prints nothing for -cell, and -time
  // reports 0 values read.
  if (h.header_size > file_size) {
    ReportErrorOnStderr("file '%s' gives %d variables, more than its %lld bytes hold\n", path, h.n, file_size);
    std::fclose(fp);
    return;
  }
  if (mode == CELL) {
    if (cell < 0 || cell >= h.n) {
      ReportErrorOnStderr("cell %d is not among the %d variables of '%s'\n", cell, h.n, path);
    } else {
      PrintCell(fp, h, file_size, cell, xy, skip);
    }
  } else {
    PrintFrame(fp, h, file_size, t, xy);
  }
  std::fclose(fp);
}
