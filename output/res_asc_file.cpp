// res_asc_file: text columns like asc_file, but a line only when more than
// time_res has passed since the last line or a value has moved by more than
// value_res from its value in the last line.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

int DEBUG_ResAscFileOutput = 0;

namespace {

// last_values holds nvalues values of the last line followed by nvalues of
// scratch row, so a step allocates nothing while the messages stay the same.
// Sizes it for n values, keeping the last line's values that remain.
bool SizeRows(res_ascfile_type* file, int n, bool keep) {
  double* rows = static_cast<double*>(std::calloc(2 * static_cast<size_t>(n ? n : 1), sizeof(double)));
  if (!rows) {
    ErrorMessage("Res_ascfile", "out of memory for the SAVE values.", file);
    return false;
  }
  if (keep && file->last_values) {
    int k = file->nvalues < n ? file->nvalues : n;
    std::memcpy(rows, file->last_values, static_cast<size_t>(k) * sizeof(double));
  }
  std::free(file->last_values);
  file->last_values = rows;
  file->nvalues = n;
  return true;
}

inline void Field(FILE* fp, const char* format, double value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::fprintf(fp, format, value);
#pragma GCC diagnostic pop
  std::fputc(' ', fp);
}

}  // namespace

void ResAscWriteOutput(res_ascfile_type* file) {
  int n = CountSaveMsgs(file);
  if (n == 0) return;
  // Messages added or deleted since RESET: the row follows the messages.
  if ((n != file->nvalues || !file->last_values) && !SizeRows(file, n, true)) return;
  double* last = file->last_values;
  double* row = last + n;
  const double t = simulation_time;
  bool due = false;
  int i = 0;
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE) continue;
    double v = HasSlots(m, 1) ? SaveValue(m, 0) : 0.0;
    if (t - file->last_time > file->time_res || std::fabs(v - last[i]) > file->value_res) due = true;
    row[i++] = v;
  }
  if (!due) return;
  FILE* fp = file->fp;
  const char* format = file->float_format ? file->float_format : "%g";
  file->last_time = t;
  Field(fp, format, t);
  for (i = 0; i < n; ++i) {
    Field(fp, format, row[i]);
    last[i] = row[i];
  }
  std::fputc('\n', fp);
  if (file->flush) std::fflush(fp);
}

int ResAscFileOutput(Element* element, Action* action) {
  res_ascfile_type* file = static_cast<res_ascfile_type*>(element);
  if (debug + DEBUG_ResAscFileOutput > 1) ActionHeader("ResAscFileOutput", element, action);
  switch (action->type) {
    case CREATE:
      PutOwnedText(&file->float_format, "%g");
      return 1;
    case RESET:
      RearmOutputFile(file);
      file->last_time = file->time_res > 0 ? -2.0 * file->time_res : -1000.0;
      SizeRows(file, CountSaveMsgs(file), false);
      return 1;
    case PROCESS:
      AppendToOutputFile(file, AscSetupOwnFile<res_ascfile_type>, ResAscWriteOutput);
      return 1;
    case CHECK:
      if (file->time_res <= 0 || file->value_res <= 0)
        ErrorMessage("Res_ascfile", "time_res or value_res not set.", file);
      return 1;
    case DELETE:
      CloseChecked(file, &file->write_error, false);
      std::free(file->last_values);
      file->last_values = nullptr;
      file->nvalues = 0;
      return 1;
    case SAVE:
      CloseChecked(file, &file->write_error, false);
      return 1;
    case SET:
      return SetFloatFormat(file, &file->float_format, action, "ResAscFileOutput");
    case COPY: {
      res_ascfile_type* copy = static_cast<res_ascfile_type*>(action->data);
      if (copy && copy != file) {
        PutOwnedText(&copy->filename, file->filename);
        PutOwnedText(&copy->float_format, file->float_format);
        copy->fp = nullptr;
        copy->is_open = 0;
        copy->write_error = 0;
        copy->last_values = nullptr;
        copy->nvalues = 0;
        if (file->last_values && SizeRows(copy, file->nvalues, false))
          std::memcpy(copy->last_values, file->last_values, 2 * static_cast<size_t>(file->nvalues) * sizeof(double));
      }
      return 1;
    }
    default:
      InvalidAction("FileOutput", file, action);
      return 0;
  }
}
