// disk_out and par_disk_out: the values of their SAVE messages as float32
// frames behind an FMT1 header, one frame per step of their clock.
#include <algorithm>
#include <cstring>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "output/frame_file.h"
#include "output/output.h"
#include "shell/errors.h"
#include "shell/shell.h"

// Writes binary frame files: a header with one position per SAVE message, then a block of float32
// values at each PROCESS. Both handlers hand their action to FrameFileAction, which runs SetupFile
// when the set-up is armed and then the frame writer on the stream opened for appending. The two
// differ only in the writer: one places values by message order, the other by an index the message
// carries.
int DEBUG_FileOutput = 0;
int DEBUG_ParFileOutput = 0;

namespace {

inline float ClockPeriod(const Element* e) {
  return static_cast<float>(clock_value[e->flags & ELEMENT_CLOCK_MASK]);
}

// T fixes the width on disk, so callers cast to a 4-byte type: the 80-byte label and four such
// fields make the 96 header bytes.
template <class T>
void Put(FILE* fp, T value) {
  std::fwrite(&value, sizeof value, 1, fp);
}

}  // namespace

void SetupFile(file_type* file) {
  CloseChecked(file, &file->write_error, false);
  if (!OpenOutputFile(file, "w")) return;
  FILE* fp = file->fp;
  std::fseek(fp, 0, SEEK_SET);
  int n = CountSaveMsgs(file);
  char label[FMT1_LABEL_SIZE] = {'F', 'M', 'T', '1'};
  std::fwrite(label, sizeof label, 1, fp);
  Put(fp, static_cast<float>(simulation_time));
  Put(fp, ClockPeriod(file));
  Put(fp, static_cast<int32_t>(n));
  Put(fp, static_cast<int32_t>(FMT1_FLOAT));
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE) continue;
    float xyz[3] = {m->src->x, m->src->y, m->src->z};
    std::fwrite(xyz, sizeof xyz, 1, fp);
  }
  // RearmOnChangedMsgs compares this count with the current SAVE messages before each frame, and a
  // difference arms a new set-up or, with append, stops the writing.
  file->header_written = 1;
  file->header_count = n;
  if (WriteCheck(file, &file->write_error)) return;
  CloseChecked(file, &file->write_error, true);
  file->initialize = 0;
}

void WriteOutput(output_file_type* file) {
  // Values go out in blocks through the buffered stream; the bytes are those
  // of one float32 per SAVE message, in message order.
  float block[256];
  int k = 0;
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE) continue;
    // A message without a slot still writes 0, so the frame keeps as many values as the header
    // counts.
    block[k++] = HasSlots(m, 1) ? static_cast<float>(SaveValue(m, 0)) : 0.0f;
    if (k == 256) {
      std::fwrite(block, sizeof(float), 256, file->fp);
      k = 0;
    }
  }
  // Writes the remainder: 600 messages give two full blocks and then 88 values.
  if (k) std::fwrite(block, sizeof(float), static_cast<size_t>(k), file->fp);
  if (file->flush) std::fflush(file->fp);
}

void ParWriteOutput(file_type* file) {
  int count = 0;
  float* row = nullptr;
  for (Msg* m : MsgsIn(file)) {
    if (m->type != OUTPUT_SAVE || !HasSlots(m, 2)) continue;
    // An index its source no longer holds names no position.
    double index = 0.0;
    if (!SaveSlotValue(m, 0, &index)) continue;
    int position = 0;
    float* r = ParFloatRow(file, index, &position, "ParFileOutput");
    if (!r) continue;
    // The row can move when it grows, so the latest pointer is the one kept.
    row = r;
    row[position] = static_cast<float>(SaveValue(m, 1));
    // The frame reaches to the highest index seen: indices 2, 0, 1 give count 3, or 12 bytes.
    count = std::max(count, position + 1);
  }
  if (count) std::fwrite(row, sizeof(float), static_cast<size_t>(count), file->fp);
  if (file->flush) std::fflush(file->fp);
}

int FileOutput(Element* element, Action* action) {
  if (debug + DEBUG_FileOutput > 1) ActionHeader("FileOutput", element, action);
  // WriteOutput takes the base record, so a captureless lambda, turned into a plain function
  // pointer by the plus sign, adapts it to file_type.
  return FrameFileAction(static_cast<file_type*>(element), action, "FileOutput", "FileOutput", SetupFile,
                         +[](file_type* f) { WriteOutput(f); });
}

int ParFileOutput(Element* element, Action* action) {
  if (debug + DEBUG_ParFileOutput > 1) ActionHeader("ParFileOutput", element, action);
  return FrameFileAction(static_cast<file_type*>(element), action, "ParFileOutput", "FileOutput", SetupFile,
                         ParWriteOutput);
}
