#include "compartments/segment/savedata.h"

#include <cstdint>

void SaveDoubles(Action* action, const double* values, int n) {
  FILE* f = static_cast<FILE*>(action->data);
  if (!f) return;
  int32_t count = n;
  fwrite(&count, sizeof count, 1, f);
  fwrite(values, sizeof(double), static_cast<size_t>(n), f);
}

int RestoreDoubles(Action* action, double* values, int n, const char* handler, Element* element) {
  FILE* f = static_cast<FILE*>(action->data);
  int32_t count = 0;
  if (!f || fread(&count, sizeof count, 1, f) != 1) count = 0;
  if (count != n) {
    ErrorMessage(handler, "Invalid savedata length", element);
    return count;
  }
  double buffer[8];
  size_t got = n <= 8 ? fread(buffer, sizeof(double), static_cast<size_t>(n), f) : 0;
  if (got != static_cast<size_t>(n)) {
    // A truncated file: keep the element as it was rather than half-restored;
    // the kernel skips the values that were not read.
    ErrorMessage(handler, "Invalid savedata", element);
    return n - static_cast<int>(got);
  }
  for (int i = 0; i < n; ++i) values[i] = buffer[i];
  return 0;
}
