// interspike: histogram of the intervals between successive spikes
// (upward threshold crossings of INPUT, or times given by SPIKE); the last
// bin also takes every longer interval.
#include <cstdlib>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int ISI_INPUT = 0;
constexpr int ISI_TRIGGER = 1;
constexpr int ISI_SPIKE = 2;

// Files one interval. With binwidth 2 and 10 bins, an interval of 5 gives 2.5 and lands in bin 2,
// while 50 gives 25 and is held to bin 9.
void Count(interspike_type* s, float interval) {
  // An interval below 0 (a SPIKE time before the previous one) has no bin.
  if (interval < 0.0f) return;
  s->output = interval;
  int bin = TruncToInt(static_cast<double>(interval) / static_cast<double>(s->binwidth));
  if (bin >= s->num_bins) bin = s->num_bins - 1;
  // num_bins can be changed after allocation, so the index is also checked against the allocated
  // length; a bin beyond it is not counted, though output is already updated.
  if (bin >= 0 && bin < s->table_length) s->table[bin]++;
}

}  // namespace

int InterSpikeInterval(Element* element, Action* action) {
  interspike_type* s = static_cast<interspike_type*>(element);
  if (debug > 1) ActionHeader("InterSpikeInterval", element, action);
  switch (action->type) {
    case PROCESS: {
      if (!s->allocated || !s->table) return 1;
      float a = 0.0f;
      for (Msg* m : MsgsIn(s)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case ISI_TRIGGER:
            // The trigger fires on a value of exactly 0 and starts the clock, so the first
            // interval runs from the trigger.
            if (SlotValue(m, 0) == 0.0) {
              s->triggered = 1;
              s->prev_time = static_cast<float>(simulation_time);
            }
            break;
          case ISI_SPIKE: {
            float v = static_cast<float>(SlotValue(m, 0));
            // A negative prev_time means there is no earlier spike to measure from.
            if (s->prev_time >= 0.0f) Count(s, v - s->prev_time);
            s->prev_time = v;
            break;
          }
          case ISI_INPUT:
            a = static_cast<float>(SlotValue(m, 0));
            break;
        }
      }
      if (!s->triggered) return 1;
      // Latch that makes one crossing count once: with threshold 0, inputs 10, 20, -5, 15 give
      // spikes at 10 and 15 only.
      if (s->spiking) {
        if (a < s->threshold) s->spiking = 0;
        return 1;
      }
      if (a >= s->threshold) {
        float t = static_cast<float>(simulation_time);
        if (s->prev_time >= 0.0f) Count(s, t - s->prev_time);
        s->prev_time = t;
        s->spiking = 1;
      }
      return 1;
    }
    case RESET:
      // The table is allocated once and keeps its size through later resets. Reset mode 1 clears
      // it; other modes go on accumulating.
      if (!s->allocated) {
        if (s->num_bins > 0) {
          s->table = NewArray<int>(s->num_bins);
          if (s->table) {
            s->table_length = s->num_bins;
            s->allocated = 1;
          }
        }
      } else if (s->reset_mode == 1 && s->table) {
        for (int i = 0; i < s->table_length; ++i) s->table[i] = 0;
      }
      s->output = 0.0;
      s->prev_time = -1.0f;
      s->triggered = s->trigger_mode == 0 ? 1 : 0;
      s->spiking = 0;
      return 1;
    case CHECK: {
      bool input = false;
      for (Msg* m : MsgsIn(s))
        if (m->type == ISI_INPUT) input = true;
      if (!input) ErrorMessage("interspike", "Wrong number of INPUT msg.", s);
      if (s->num_bins < 5) ErrorMessage("interspike", "Bad num_bins value.", s);
      if (!(s->binwidth > 0.0f)) ErrorMessage("interspike", "Bad binwidth value.", s);
      return 1;
    }
    case COPY: {
      interspike_type* copy = static_cast<interspike_type*>(action->data);
      if (!copy) return 0;
      // The copy needs its own table because DELETE frees it. If there is none, the copy is marked
      // unallocated and its next RESET creates one.
      copy->table = DupArray(s->table, s->table_length);
      if (!copy->table) {
        copy->table_length = 0;
        copy->allocated = 0;
      }
      return 1;
    }
    case DELETE:
      std::free(s->table);
      s->table = nullptr;
      s->table_length = 0;
      s->allocated = 0;
      return 1;
  }
  return 0;
}
