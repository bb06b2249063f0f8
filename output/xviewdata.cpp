// xviewdata: float32 frames of sources laid out on a grid, behind a 16-byte
// header of the grid's size (columns - 1, rows - 1), the clock period and
// the value type. Also the library's reading routines for FMT1 positions
// and frames, and a printer of a four-word header.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "output/frame_file.h"
#include "output/output.h"
#include "sys/getopt.h"

int DEBUG_XviewFileOutput = 0;

void SetupXviewFile(xviewfile_type* file) {
  CloseChecked(file, &file->write_error, false);
  if (!OpenOutputFile(file, "w")) return;
  FILE* fp = file->fp;
  std::fseek(fp, 0, SEEK_SET);

  // The grid width from the x coordinates: the smallest nonzero distance
  // from the first source is the column spacing.
  int n = 0;
  float x0 = 0, xlo = 0, xhi = 0, spacing = 0;
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE) continue;
    float x = m->src->x;
    if (n == 0) {
      x0 = xlo = xhi = x;
    } else {
      if (x < xlo) xlo = x;
      if (x > xhi) xhi = x;
      float d = std::fabs(x - x0);
      if (d != 0 && (spacing == 0 || d < spacing)) spacing = d;
    }
    ++n;
  }
  int32_t columns_less_one = n - 1;
  if (spacing > 0) {
    float c = (xhi - xlo) / spacing + 0.5f;
    if (c < 2147483647.0f) columns_less_one = static_cast<int32_t>(c);
  }
  if (columns_less_one < 0) columns_less_one = 0;
  int32_t rows_less_one = n / (columns_less_one + 1) - 1;
  if (rows_less_one < 0) rows_less_one = 0;
  float dt = static_cast<float>(clock_value[file->flags & ELEMENT_CLOCK_MASK]);
  int32_t type = FMT1_FLOAT;
  std::fwrite(&columns_less_one, sizeof columns_less_one, 1, fp);
  std::fwrite(&rows_less_one, sizeof rows_less_one, 1, fp);
  std::fwrite(&dt, sizeof dt, 1, fp);
  std::fwrite(&type, sizeof type, 1, fp);

  file->header_written = 1;
  file->header_count = n;
  if (WriteCheck(file, &file->write_error)) return;
  CloseChecked(file, &file->write_error, true);
  file->initialize = 0;
}

int XviewFileOutput(Element* element, Action* action) {
  if (debug + DEBUG_XviewFileOutput > 1) ActionHeader("XviewFileOutput", element, action);
  return FrameFileAction(static_cast<xviewfile_type*>(element), action, "XviewFileOutput", "XviewFileOutput",
                         SetupXviewFile, +[](xviewfile_type* f) { WriteOutput(f); });
}

// ---- reading routines ----------------------------------------------------------------

void do_read_header(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name")) return;
  FILE* fp = std::fopen(optargv[1], "rb");
  if (!fp) {
    ReportError("unable to find file '%s'\n", optargv[1]);
    return;
  }
  float start = 0, dt = 0;
  int32_t npoints = 0, type = 0;
  if (std::fread(&start, sizeof start, 1, fp) == 1 && std::fread(&dt, sizeof dt, 1, fp) == 1 &&
      std::fread(&npoints, sizeof npoints, 1, fp) == 1)
    (void)!std::fread(&type, sizeof type, 1, fp);
  std::printf("%-20s = %e\n", "start time", start);
  std::printf("%-20s = %e\n", "time step", dt);
  std::printf("%-20s = %d\n", "ndata points", npoints);
  std::printf("%-20s = %d\n", "data type", type);
  std::fclose(fp);
}

namespace {

struct Fmt1Head {
  float start;
  float dt;
  int32_t n;
  int32_t type;
};

// Opens an FMT1 file and reads its header up to the variable count (and the
// type when `with_type`). Null after reporting when the file is missing or
// not FMT1, or (with the count) when reading fails.
FILE* OpenFmt1(const char* path, Fmt1Head* head) {
  if (!path) return nullptr;
  FILE* fp = std::fopen(path, "rb");
  if (!fp) {
    ReportError("file not found : %s\n", path);
    return nullptr;
  }
  char label[FMT1_LABEL_SIZE];
  if (std::fread(label, sizeof label, 1, fp) != 1 || std::memcmp(label, "FMT1", 4) != 0) {
    ReportError("file '%s' is not a valid FMT1 data file\n", path);
    std::fclose(fp);
    return nullptr;
  }
  if (std::fread(&head->start, sizeof head->start, 1, fp) != 1 || std::fread(&head->dt, sizeof head->dt, 1, fp) != 1 ||
      std::fread(&head->n, sizeof head->n, 1, fp) != 1) {
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

}  // namespace

int ViewGetCoordRoutine(const char* path, float** positions, int* count) {
  Fmt1Head head{};
  FILE* fp = OpenFmt1(path, &head);
  if (!fp) return 0;
  if (head.n > 100000) {
    std::printf("%d elements specified! File may be from different architechture.\n", head.n);
    std::printf("File not read\n");
    std::fclose(fp);
    return 0;
  }
  if (head.n < 0 || std::fread(&head.type, sizeof head.type, 1, fp) != 1) {
    std::fclose(fp);
    return 0;
  }
  size_t bytes = 12 * static_cast<size_t>(head.n);
  float* xyz = static_cast<float*>(std::malloc(bytes ? bytes : 1));
  if (!xyz || std::fseek(fp, FMT1_HEADER_SIZE, SEEK_SET) != 0 ||
      (bytes && std::fread(xyz, bytes, 1, fp) != 1)) {
    std::free(xyz);
    std::fclose(fp);
    return 0;
  }
  *positions = xyz;
  *count = head.n;
  std::fclose(fp);
  return 1;
}

int ViewGetValuesRoutine(const char* path, float* values, float time) {
  Fmt1Head head{};
  FILE* fp = OpenFmt1(path, &head);
  if (!fp) return 0;
  // A count beyond what any file of this system holds comes from the other
  // byte order or from damage.
  if (head.n < 0 || head.n > 100000 || std::fread(&head.type, sizeof head.type, 1, fp) != 1) {
    std::fclose(fp);
    return 0;
  }
  int size = 0;
  switch (head.type) {
    case 2: size = 2; break;
    case 3: size = 4; break;
    case 4: size = 4; break;
    case 5: size = 8; break;
    default: size = 0; break;
  }
  // The frame index counts from the file's first frame, in float32.
  float frame = std::trunc(time / head.dt);
  if (size == 0 || !(frame >= 0.0f && frame < 2147483647.0f)) {
    std::fclose(fp);
    return 0;
  }
  long long offset = FMT1_HEADER_SIZE + 12LL * head.n + static_cast<long long>(head.n) * size *
                                                           static_cast<long long>(frame);
  std::vector<unsigned char> buffer(static_cast<size_t>(head.n) * size);
  if (fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (!buffer.empty() && std::fread(buffer.data(), buffer.size(), 1, fp) != 1)) {
    std::fclose(fp);
    return 0;
  }
  for (int i = 0; i < head.n; ++i) {
    const unsigned char* p = buffer.data() + static_cast<size_t>(i) * size;
    switch (head.type) {
      case 2: { int16_t v; std::memcpy(&v, p, 2); values[i] = v; break; }
      case 3: { int32_t v; std::memcpy(&v, p, 4); values[i] = static_cast<float>(v); break; }
      case 4: { float v; std::memcpy(&v, p, 4); values[i] = v; break; }
      case 5: { double v; std::memcpy(&v, p, 8); values[i] = static_cast<float>(v); break; }
    }
  }
  std::fclose(fp);
  return 1;
}
