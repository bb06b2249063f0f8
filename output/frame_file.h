// The action cycle shared by the frame writers disk_out, par_disk_out and
// xviewdata (records with write_error, header_written and header_count).
#pragma once

#include "kernel/owned_text.h"
#include "kernel/kernel.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

// A set-up whose header no longer counts the SAVE messages is done again, so
// that the file's frames never disagree with its header.
// With append set, a new set-up would truncate the runs the file holds, so
// the element stops writing instead (until a RESET finds the messages and
// the header agreeing again, or append cleared).
template <class F>
void RearmOnChangedMsgs(F* file, const char* handler) {
  if (file->initialize || !file->header_written) return;
  int n = CountSaveMsgs(file);
  if (n == file->header_count) return;
  if (file->append) {
    file->write_error = 1;
    ReportError("%s : the SAVE messages of '%s' changed from %d to %d; appending to %s would not match its "
                "header, so nothing more is written\n",
                handler, Pathname(file), file->header_count, n, OutputFileName(file));
    return;
  }
  ReportWarning("%s : the SAVE messages of '%s' changed from %d to %d; file %s is set up anew\n", handler,
                Pathname(file), file->header_count, n, OutputFileName(file));
  file->initialize = 1;
}

// RESET arms the set-up unless append; PROCESS sets up when armed, opens in
// append mode, writes a frame and closes unless leave_open; DELETE and SAVE
// close; COPY gives the copy its own file name and starts it closed.
// `invalid_name` names the handler in the invalid-action warning.
template <class F>
int FrameFileAction(F* file, Action* action, const char* handler, const char* invalid_name, void (*setup)(F*),
                    void (*writer)(F*)) {
  switch (action->type) {
    case RESET:
      RearmOutputFile(file);
      return 1;
    case PROCESS:
      if (!file->write_error) RearmOnChangedMsgs(file, handler);
      AppendToOutputFile(file, setup, writer);
      return 1;
    case DELETE:
    case SAVE:
      CloseChecked(file, &file->write_error, false);
      return 1;
    case COPY: {
      F* copy = static_cast<F*>(action->data);
      if (copy && copy != file) {
        PutOwnedText(&copy->filename, file->filename);
        copy->fp = nullptr;
        copy->is_open = 0;
        copy->write_error = 0;
        copy->header_written = 0;
        copy->header_count = 0;
      }
      return 1;
    }
    default:
      InvalidAction(invalid_name, file, action);
      return 0;
  }
}
