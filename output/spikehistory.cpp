// spikehistory: one text line per spike that arrives on a SPIKESAVE message:
// the sender (its message's number among the SPIKESAVE messages, or its
// path) and the simulation time of delivery. RESET truncates the file
// unless append is set.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "kernel/owned_text.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

int DEBUG_SpikeHistory = 0;

namespace {

// The number of a SPIKESAVE message among the element's SPIKESAVE messages
// (from 1), 0 for a message that is not one of them. A network logs every
// cell through one element, so the numbers are found in one walk of the
// chain and kept in the messages (Msg::dst_index) until a message of the
// element is deleted; a new message, made with 0 there, starts a walk.
int SpikeSaveNumber(spikehistory_type* h, Msg* spike) {
  if (spike->dst == h && spike->type == OUTPUT_SPIKESAVE && spike->dst_index > 0) return spike->dst_index;
  int number = 0;
  int found = 0;
  for (Msg* m : MsgsIn(h)) {
    if (m->type != OUTPUT_SPIKESAVE) continue;
    m->dst_index = ++number;
    if (m == spike) found = number;
  }
  return found;
}

// Numbers kept from before a deletion may have moved up: forget them all.
void ForgetSpikeSaveNumbers(spikehistory_type* h) {
  for (Msg* m : MsgsIn(h)) m->dst_index = 0;
}

// "%6d" of the sender's number, or its path, then "     %.6f\n" of the time,
// made here as printf makes them (a network's generators send thousands of
// spikes a second of model time, and printf cost as much as their steps).
void WriteSpikeLine(FILE* fp, const char* path, int number, double time) {
  char line[64];
  char* p = line;
  if (path) {
    std::fputs(path, fp);
  } else {
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, number);
    const size_t n = static_cast<size_t>(r.ptr - digits);
    for (size_t k = n; k < 6; ++k) *p++ = ' ';
    std::memcpy(p, digits, n);
    p += n;
  }
  std::memcpy(p, "     ", 5);
  p += 5;
  const std::to_chars_result r = std::to_chars(p, line + sizeof line - 1, time, std::chars_format::fixed, 6);
  if (r.ec != std::errc{}) {  // a time too long for the line
    std::fwrite(line, 1, static_cast<size_t>(p - line), fp);
    std::fprintf(fp, "%.6f\n", time);
    return;
  }
  p = r.ptr;
  *p++ = '\n';
  std::fwrite(line, 1, static_cast<size_t>(p - line), fp);
}

void LogSpike(spikehistory_type* h, Msg* spike) {
  AppendToOutputFile(h, AscSetupOwnFile<spikehistory_type>, [spike](spikehistory_type* f) {
    if (int number = spike ? SpikeSaveNumber(f, spike) : 0)
      WriteSpikeLine(f->fp, f->ident_toggle ? Pathname(spike->src) : nullptr, number, simulation_time);
    if (f->flush) std::fflush(f->fp);
  });
}

}  // namespace

int SpikeHistory(Element* element, Action* action) {
  spikehistory_type* h = static_cast<spikehistory_type*>(element);
  if (debug + DEBUG_SpikeHistory > 1) ActionHeader("SpikeHistory", element, action);
  switch (action->type) {
    case RESET:
      h->write_error = 0;
      // The file is made anew now, not at the first spike: a run without
      // spikes leaves it empty instead of leaving an earlier run's lines
      // that look current.
      if (!h->append) AscSetupFile(h, &h->write_error);
      return 1;
    case EVENT:
      LogSpike(h, static_cast<Msg*>(action->data));
      return 1;
    case DELETEMSGIN:
      ForgetSpikeSaveNumbers(h);
      return 1;
    case FLUSH:
      if (h->is_open && h->fp) {
        std::fflush(h->fp);
        WriteCheck(h, &h->write_error);
      }
      return 1;
    case SAVE:
    case DELETE:
      // Closing in DELETE too: lines a kept-open stream still buffers reach the file.
      CloseChecked(h, &h->write_error, false);
      return 1;
    case COPY: {
      spikehistory_type* copy = static_cast<spikehistory_type*>(action->data);
      if (copy && copy != h) {
        PutOwnedText(&copy->filename, h->filename);
        PutOwnedText(&copy->float_format, h->float_format);
        copy->fp = nullptr;
        copy->is_open = 0;
        copy->write_error = 0;
      }
      return 1;
    }
    default:
      InvalidAction("FileOutput", h, action);
      return 0;
  }
}
