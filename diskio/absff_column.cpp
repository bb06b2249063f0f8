// One column of a data file read as plot points, for the interface
// library's xsimplot, which reaches it through the function registry so
// that it needs nothing of the file layer's records.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diskio/absff.h"
#include "diskio/diskio.h"
#include "shell/builtins.h"
#include "shell/shell.h"

namespace {

// The destructor runs on every return of Absff_ReadColumn, so whatever was opened by then is
// released; members still null are skipped.
struct ColumnFiles {
  AbsffFile* file = nullptr;
  AbsffVar* time = nullptr;
  AbsffVar* data = nullptr;
  ~ColumnFiles() { Absff_ReleaseColumn(file, time, data); }
};

std::string ValueText(AbsffVar* var, int64_t index) {
  char* text = nullptr;
  int64_t start = index, count = 1;
  if (!var->GetVarValuesAsString || var->GetVarValuesAsString(var, &text, &start, &count) == -1 || !text) return "";
  std::string t = text;
  FreeString(text);
  return t;
}

}  // namespace

// Variables go before the file because handing back the data variable needs the file's record. The
// time variable is freed here directly, while the data variable goes through FreeChildInterface.
// The file block is freed last, after its own slots have been called.
void Absff_ReleaseColumn(AbsffFile* file, AbsffVar* time, AbsffVar* data) {
  if (time) {
    time->DestructVar(time);
    std::free(time);
  }
  if (data) {
    data->DestructVar(data);
    if (file) file->FreeChildInterface(file, data);
  }
  if (file) {
    file->DestructChildInterfaces(file);
    file->DestructFile(file);
    std::free(file);
  }
}

int Absff_ReadColumn(const char* path, int cell, int skip, float offset, const AbsffPointSink& add) {
  if (skip < 1) return 0;
  ColumnFiles files;
  // Heap text, because the factory frees and replaces it; a blank matches no format name, so the
  // format is deduced from the file.
  char* format = CopyString(" ");
  files.file = Absff_CreateDiskio_Interface(path, 'r', &format);
  std::free(format);
  AbsffFile* file = files.file;
  if (!file) return 0;
  float t0 = 0.0f, dt = 0.0f;
  int column = cell;
  bool valid = false;
  files.time = file->ConstructCoordVar ? file->ConstructCoordVar(file, "SimulationTime") : nullptr;
  if (files.time) {
    t0 = Atof(ValueText(files.time, 0).c_str());
    // The step comes from the first two times alone, so later points are placed as if evenly
    // spaced.
    dt = Atof(ValueText(files.time, 1).c_str()) - t0;
    column = cell + 1;
    // With 4 variables, the time first, cells 0 to 2 are valid and cell 2 reads variable 3.
    valid = cell >= 0 && cell + 1 < file->nvars;
  } else {
    t0 = file->GetStartTime ? file->GetStartTime(file) : 0.0f;
    dt = file->GetDt ? file->GetDt(file) : 0.0f;
    valid = cell >= 0 && cell < file->nvars;
  }
  if (!valid || !file->varnames || !file->varnames[column]) return -1;
  files.data = file->ConstructVar ? file->ConstructVar(file, file->varnames[column], ABSFF_FLOAT32, nullptr) : nullptr;
  AbsffVar* data = files.data;
  if (!data) return 0;
  if (file->SetVariableInterface) file->SetVariableInterface(file, cell, data);
  if (file->FillVariableValues) file->FillVariableValues(file, cell);
  Absff_VariableShape* shape = data->GetVarShape ? data->GetVarShape(data) : nullptr;
  if (!shape) return 0;
  // A variable without dimensions counts as one value; otherwise the first dimension gives the
  // range of indices.
  int64_t n = shape->ndims == 0 ? 1 : shape->dimsizes[0];
  if (n < 1) return 0;
  float t = t0;
  char x_text[64], y_text[64];
  for (int64_t i = 0; i < n; i += skip) {
    std::snprintf(x_text, sizeof x_text, "%g", static_cast<double>(t));
    double v = Atof(ValueText(data, i).c_str()) + offset;
    std::snprintf(y_text, sizeof y_text, "%g", v);
    add(x_text, y_text);
    // With t0 0, dt 0.5 and skip 3, values 0, 3 and 6 get times 0, 1.5 and 3.
    t += static_cast<float>(skip) * dt;
  }
  return 1;
}
