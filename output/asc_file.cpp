// asc_file and par_asc_file: the values of their SAVE messages as text
// columns, one line per step, each number written with float_format and
// followed by one blank. asc_file also opens its file and writes text lines
// on request (OUT_OPEN, OUT_WRITE), for header lines before a run.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

int DEBUG_AscFileOutput = 0;
int DEBUG_ParAscFileOutput = 0;

namespace {

inline const char* Format(const char* float_format) { return float_format ? float_format : "%g"; }

// One line is gathered in a buffer and handed to the stream in pieces. The
// default "%g" is converted by to_chars, which gives printf's "%g" text
// (precision 6) several times faster; any other format goes through
// snprintf. The format has been checked to hold exactly one floating
// conversion.
class LineWriter {
 public:
  LineWriter(FILE* fp, const char* format) : fp_(fp), format_(format), plain_g_(std::strcmp(format, "%g") == 0) {}
  ~LineWriter() { Drain(); }

  void Field(double value) {
    if (sizeof buffer_ - used_ < 64) Drain();
    char* at = buffer_ + used_;
    size_t room = sizeof buffer_ - used_ - 1;  // one left for the blank
    if (plain_g_) {
      auto r = std::to_chars(at, at + room, value, std::chars_format::general, 6);
      if (r.ec == std::errc()) {
        used_ = static_cast<size_t>(r.ptr - buffer_);
        buffer_[used_++] = ' ';
        return;
      }
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(at, room + 1, format_, value);
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) > room) {
      // A wide conversion: written straight to the stream.
      Drain();
      std::fprintf(fp_, format_, value);
      n = 0;
    }
#pragma GCC diagnostic pop
    used_ += static_cast<size_t>(n);
    buffer_[used_++] = ' ';
  }
  void End() {
    if (used_ == sizeof buffer_) Drain();
    buffer_[used_++] = '\n';
  }

 private:
  void Drain() {
    if (used_) std::fwrite(buffer_, 1, used_, fp_);
    used_ = 0;
  }
  FILE* fp_;
  const char* format_;
  bool plain_g_;
  size_t used_ = 0;
  char buffer_[4096];
};

int OutWrite(ascfile_type* file, Action* action) {
  if (!file->fp) {
    ReportError("ascfile %s: output file is not open!\n", Pathname(file));
    return 0;
  }
  FILE* fp = file->fp;
  std::fflush(fp);
  // The words are data: written as they stand, never read as a format.
  for (int i = 0; i < action->argc; ++i) {
    if (action->argv && action->argv[i]) std::fputs(action->argv[i], fp);
    std::fputc(' ', fp);
  }
  std::fputc('\n', fp);
  std::fflush(fp);
  return WriteCheck(file, &file->write_error) ? 0 : 1;
}

int AscAction(ascfile_type* file, Action* action, const char* handler, void (*writer)(ascfile_type*),
              bool with_open_write) {
  switch (action->type) {
    case CREATE:
      PutOwnedText(&file->float_format, "%g");
      return 1;
    case RESET:
      RearmOutputFile(file);
      return 1;
    case PROCESS:
      AppendToOutputFile(file, AscSetupOwnFile<ascfile_type>, writer);
      return 1;
    case DELETE:
    case SAVE:
      CloseChecked(file, &file->write_error, false);
      return 1;
    case FLUSH:
      if (file->is_open && file->fp) {
        std::fflush(file->fp);
        WriteCheck(file, &file->write_error);
      }
      return 1;
    case SET:
      return SetFloatFormat(file, &file->float_format, action, handler);
    case COPY: {
      ascfile_type* copy = static_cast<ascfile_type*>(action->data);
      if (copy && copy != file) {
        PutOwnedText(&copy->filename, file->filename);
        PutOwnedText(&copy->float_format, file->float_format);
        copy->fp = nullptr;
        copy->is_open = 0;
        copy->write_error = 0;
      }
      return 1;
    }
    case OUT_OPEN:
      if (!with_open_write) break;
      AscSetupFile(file, &file->write_error);
      return 1;
    case OUT_WRITE:
      if (!with_open_write) break;
      return OutWrite(file, action);
    default:
      break;
  }
  InvalidAction("FileOutput", file, action);
  return 0;
}

}  // namespace

void AscSetupFile(output_file_type* file, short* write_error) {
  CloseChecked(file, write_error, false);
  if (!OpenOutputFile(file, "w")) return;
  std::fseek(file->fp, 0, SEEK_SET);
  CloseChecked(file, write_error, true);
  file->initialize = 0;
}

void AscWriteOutput(ascfile_type* file) {
  {
    LineWriter line(file->fp, Format(file->float_format));
    if (!file->notime) line.Field(simulation_time);
    for (Msg* m : MsgsIn(file))
      if (m->type == OUTPUT_SAVE && HasSlots(m, 1)) line.Field(SaveValue(m, 0));
    line.End();
  }
  if (file->flush) std::fflush(file->fp);
}

void ParAscWriteOutput(ascfile_type* file) {
  int count = 0;
  double* row = nullptr;
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE || !HasSlots(m, 2)) continue;
    // An index its source no longer holds names no column.
    double index = 0.0;
    if (!SaveSlotValue(m, 0, &index)) continue;
    int position = 0;
    double* r = ParDoubleRow(file, index, &position, "ParAscFileOutput");
    if (!r) continue;
    row = r;
    row[position] = SaveValue(m, 1);
    count = std::max(count, position + 1);
  }
  {
    LineWriter line(file->fp, Format(file->float_format));
    if (!file->notime) line.Field(simulation_time);
    for (int i = 0; i < count; ++i) line.Field(row[i]);
    line.End();
  }
  if (file->flush) std::fflush(file->fp);
}

int AscFileOutput(Element* element, Action* action) {
  if (debug + DEBUG_AscFileOutput > 1) ActionHeader("AscFileOutput", element, action);
  return AscAction(static_cast<ascfile_type*>(element), action, "AscFileOutput", AscWriteOutput, true);
}

int ParAscFileOutput(Element* element, Action* action) {
  if (debug + DEBUG_ParAscFileOutput > 1) ActionHeader("ParAscFileOutput", element, action);
  return AscAction(static_cast<ascfile_type*>(element), action, "ParAscFileOutput", ParAscWriteOutput, false);
}
