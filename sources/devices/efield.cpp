// efield: the extracellular potential at the electrode from point current
// sources, field = scale * sum(I_k / r_k), r_k the distance from source k
// as it stood at the last RESET or RECALC.
#include <cmath>
#include <cstdlib>

#include "kernel/library.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int EFIELD_CURRENT = 0;

void FreeDistances(efield_type* ef) {
  std::free(ef->distance);
  std::free(ef->source);
  ef->distance = nullptr;
  ef->source = nullptr;
  ef->nsources = 0;
}

// The distance to each CURRENT source, kept in the electrode's own arrays
// (the message's second slot may name a field of the source, which must
// not be written).
void Recalc(efield_type* ef) {
  int n = 0;
  for (Msg* m : MsgsIn(ef))
    if (m->type == EFIELD_CURRENT && HasSlots(m, 2)) ++n;
  FreeDistances(ef);
  if (n == 0) return;
  ef->distance = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
  ef->source = static_cast<Msg**>(std::malloc(sizeof(Msg*) * static_cast<size_t>(n)));
  if (!ef->distance || !ef->source) {
    FreeDistances(ef);
    ErrorMessage("ExtracellularRecordingElectrode", "out of memory for the source distances of", ef);
    return;
  }
  int k = 0;
  for (Msg* m : MsgsIn(ef)) {
    if (m->type != EFIELD_CURRENT || !HasSlots(m, 2)) continue;
    Element* src = m->src;
    float dx = src->x - ef->x;
    float dy = src->y - ef->y;
    float dz = src->z - ef->z;
    double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz);
    if (r <= 0.0) r = 1e-30;
    ef->distance[k] = r;
    ef->source[k] = m;
    ++k;
  }
  ef->nsources = k;
}

}  // namespace

int ExtracellularRecordingElectrode(Element* element, Action* action) {
  efield_type* ef = static_cast<efield_type*>(element);
  if (debug > 1) ActionHeader("ExtracellularRecordingElectrode", element, action);
  switch (action->type) {
    case PROCESS: {
      double sum = 0.0;
      int k = 0;
      for (Msg* m : MsgsIn(ef)) {
        if (m->type != EFIELD_CURRENT || !HasSlots(m, 2)) continue;
        // A source added since the last RESET or RECALC counts at the
        // distance its message was given with.
        double r = (k < ef->nsources && ef->source[k] == m) ? ef->distance[k] : SlotValue(m, 1);
        sum += SlotValue(m, 0) / r;
        ++k;
      }
      ef->field = ef->scale * sum;
      return 1;
    }
    case RESET:
      ef->field = 0.0;
      Recalc(ef);
      return 1;
    case RECALC:
      Recalc(ef);
      return 1;
    case COPY: {
      // The copy has messages of its own (or none): its distances are made
      // at its next RESET or RECALC.
      efield_type* copy = static_cast<efield_type*>(action->data);
      if (copy) {
        copy->distance = nullptr;
        copy->source = nullptr;
        copy->nsources = 0;
      }
      return 1;
    }
    case DELETE:
      FreeDistances(ef);
      return 1;
  }
  return 0;
}
