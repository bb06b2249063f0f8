// The output file cycle that every file object follows, the value-type
// table of FMT1 and xview headers, the float_format check and the scratch
// rows of the par_ objects.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/owned_text.h"
#include "kernel/msg.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

// ---- value types ----------------------------------------------------------------------

namespace {

struct ValueType {
  const char* name;
  int size;  // bytes
};
constexpr ValueType kValueTypes[] = {{"char", 1}, {"short", 2}, {"int", 4}, {"float", 4}, {"double", 8}};
constexpr int kValueTypeCount = static_cast<int>(sizeof kValueTypes / sizeof kValueTypes[0]);

}  // namespace

int DataSize(int code) { return code >= 1 && code <= kValueTypeCount ? kValueTypes[code - 1].size : 0; }

const char* TypeIntToStr(int code) {
  return code >= 1 && code <= kValueTypeCount ? kValueTypes[code - 1].name : "";
}

int TypeStrToInt(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < kValueTypeCount; ++i)
    if (std::strcmp(name, kValueTypes[i].name) == 0) return i + 1;
  return 0;
}

// ---- open and close ----------------------------------------------------------------------

const char* OutputFileName(output_file_type* file) { return file->filename ? file->filename : file->name; }

namespace {

// A flag without a stream (read back from a dump, or set by hand) says
// nothing: the file is opened now. Out of line, so that the test of an open
// file, made at every write, saves no registers.
[[gnu::noinline]] int OpenNow(output_file_type* file, const char* mode) {
  file->is_open = 0;
  const char* path = OutputFileName(file);
  FILE* fp = path ? std::fopen(path, mode) : nullptr;
  if (!fp) {
    ReportError("unable to open file %s with mode %s\n", path ? path : "(null)", mode);
    return 0;
  }
  file->fp = fp;
  file->is_open = 1;
  return 1;
}

}  // namespace

int OpenOutputFile(output_file_type* file, const char* mode) {
  if (file->is_open && file->fp) return 1;
  return OpenNow(file, mode);
}

int CloseOutputFile(output_file_type* file) {
  if (!file->is_open) return 0;
  int r = file->fp ? std::fclose(file->fp) : 0;
  file->fp = nullptr;
  file->is_open = 0;
  return r;
}

int ConditionalCloseOutputFile(output_file_type* file) { return file->leave_open ? 0 : CloseOutputFile(file); }

namespace {

void ReportWriteFailure(output_file_type* file, short* write_error, int error) {
  *write_error = 1;
  ReportError("unable to write file %s (%s); '%s' writes nothing more until RESET\n", OutputFileName(file),
              std::strerror(error ? error : EIO), Pathname(file));
}

}  // namespace

bool WriteCheck(output_file_type* file, short* write_error) {
  if (!file->fp || !std::ferror(file->fp)) return false;
  int error = errno;
  CloseOutputFile(file);
  ReportWriteFailure(file, write_error, error);
  return true;
}

void CloseChecked(output_file_type* file, short* write_error, bool conditional) {
  if (conditional && file->leave_open) return;
  if (!file->is_open) return;
  bool failed = file->fp && std::ferror(file->fp);
  errno = 0;
  if (CloseOutputFile(file) != 0) failed = true;
  if (failed && !*write_error) ReportWriteFailure(file, write_error, errno);
}

int CountSaveMsgs(Element* element) {
  int n = 0;
  for (Msg* m : MsgsIn(element))
    if (m->type == OUTPUT_SAVE) ++n;
  return n;
}

// ---- float_format ---------------------------------------------------------------------------

bool IsOneFloatConversion(const char* format) {
  if (!format) return false;
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

int SetFloatFormat(Element* element, char** float_format, Action* action, const char* handler) {
  if (action->argc < 2 || !action->argv || !action->argv[0] || std::strcmp(action->argv[0], "float_format") != 0)
    return 0;
  const char* value = action->argv[1];
  if (!IsOneFloatConversion(value)) {
    ReportError("%s : float_format '%s' of '%s' refused: it must hold exactly one floating-point conversion "
                "such as %%g; keeping '%s'\n",
                handler, value ? value : "", Pathname(element), *float_format ? *float_format : "");
    return 1;
  }
  PutOwnedText(float_format, value);
  return 1;
}

// ---- scratch rows ------------------------------------------------------------------------------

namespace {

template <class T>
struct ScratchRow {
  T* values = nullptr;
  long length = 0;
};

ScratchRow<float> float_row;
ScratchRow<double> double_row;

// Positions from here on are refused: one row of them would take a quarter
// of a gigabyte or more, which no output of one step plausibly means.
constexpr double kMaxIndex = 1 << 26;

template <class T>
T* Grow(ScratchRow<T>& row, Element* element, double index, int* position, const char* handler) {
  if (!(index >= 0.0 && index < kMaxIndex)) {
    // Also refuses NaN.
    ReportError("%s : SAVE index %g of '%s' is not a position from 0 to %.0f; value not written\n", handler,
                index, Pathname(element), kMaxIndex - 1);
    return nullptr;
  }
  long i = static_cast<long>(index);  // toward zero
  if (i >= row.length) {
    long length = row.length == 0 ? 16 : row.length;
    while (length <= i) length *= 2;
    T* grown = static_cast<T*>(std::realloc(row.values, static_cast<size_t>(length) * sizeof(T)));
    if (!grown) {
      ReportError("%s : out of memory for SAVE index %ld of '%s'\n", handler, i, Pathname(element));
      return nullptr;
    }
    // Positions no message has filled yet read as 0.
    for (long k = row.length; k < length; ++k) grown[k] = 0;
    row.values = grown;
    row.length = length;
  }
  *position = static_cast<int>(i);
  return row.values;
}

}  // namespace

float* ParFloatRow(Element* element, double index, int* position, const char* handler) {
  return Grow(float_row, element, index, position, handler);
}

double* ParDoubleRow(Element* element, double index, int* position, const char* handler) {
  return Grow(double_row, element, index, position, handler);
}
