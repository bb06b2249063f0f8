// peristim: a peristimulus time histogram. A bin position sweeps through
// num_bins bins of binwidth each, freely or from a trigger, and the spikes
// of each step count into the bin of that moment.
#include <cmath>
#include <cstdlib>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

// Counts spikes into a table of time bins and puts out the count of the current bin. RESET creates
// the table and sets the bin position, and PROCESS does nothing until that has succeeded. Each
// PROCESS reads its messages first, then moves the bin position if the bin's time is up, and then
// counts. The bin position, the steps spent in it and the spiking flag carry over from step to
// step.
constexpr int PSTH_INVM = 0;
constexpr int PSTH_TRIGGER = 1;
constexpr int PSTH_READTIME = 2;
constexpr int PSTH_INSPIKE = 3;

bool Allocate(new_peristim_type* p) {
  // The old counts are gone even if the new allocation fails. table_length records the size really
  // held, and PROCESS bounds its indexes by it as well as by num_bins.
  std::free(p->table);
  p->table = NewArray<int>(p->num_bins);
  p->table_length = p->table ? p->num_bins : 0;
  return p->table != nullptr;
}

}  // namespace

int NewPeriStimulusDistribution(Element* element, Action* action) {
  new_peristim_type* p = static_cast<new_peristim_type*>(element);
  if (debug > 1) ActionHeader("PeriStimulusDistribution", element, action);
  switch (action->type) {
    case PROCESS: {
      if (!p->allocated || !p->table) return 1;
      // Both inputs start below the threshold, so a step without INVM or INSPIKE messages counts
      // no spike from them.
      float a = p->threshold - 1.0f;
      float e = a;
      // Steps per bin, rounded: a single-precision binwidth such as 0.005
      // lies just below its decimal value, and truncating the quotient
      // would make every bin one step short.
      double steps = std::round(static_cast<double>(p->binwidth) / clock_value[p->flags & ELEMENT_CLOCK_MASK]);
      for (Msg* m : MsgsIn(p)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case PSTH_INVM:
            a = static_cast<float>(SlotValue(m, 0));
            break;
          case PSTH_TRIGGER:
            if (SlotValue(m, 0) == 0.0) {
              p->bin_index = 0;
              p->bin_steps = 0;
            }
            break;
          case PSTH_READTIME: {
            // READTIME picks the bin from its own value, not from the sweep: 0.012 with a binwidth
            // of 0.005 gives 2.4, so bin 2.
            float q = static_cast<float>(SlotValue(m, 0)) / p->binwidth;
            int bin = TruncToInt(q);
            if (bin >= 0 && bin < p->num_bins && bin < p->table_length) p->table[bin]++;
            break;
          }
          case PSTH_INSPIKE:
            e = static_cast<float>(SlotValue(m, 0));
            break;
        }
      }
      // With a binwidth of 0.005 and a clock of 0.0001, steps is 50: bin_steps runs from 0 to 49
      // within a bin, and the step that finds 50 moves on.
      if (p->bin_steps >= steps) {
        p->bin_index++;
        if (p->bin_index >= p->num_bins) p->bin_index = p->trigger_mode == 0 ? 0 : -1;
        p->bin_steps = 0;
      }
      if (p->bin_index < 0 || p->bin_index >= p->table_length) {
        p->output = 0;
      } else {
        int* bin = p->table + p->bin_index;
        // The flag makes one crossing count once however long it lasts: at threshold 0 the inputs
        // -1, 5, 8, -2 add a single count, at the 5.
        if (p->spiking) {
          if (a < p->threshold) p->spiking = 0;
        } else {
          if (a >= p->threshold) {
            p->spiking = 1;
            (*bin)++;
          }
          if (e > p->threshold) (*bin)++;
        }
        p->output = *bin;
      }
      p->bin_steps++;
      return 1;
    }
    case RESET:
      if (!p->allocated) {
        if (p->num_bins > 0 && Allocate(p)) p->allocated = 1;
      } else if (p->reset_mode == 2) {
        // Mode 2 allocates anew, so a changed num_bins takes effect here; mode 1 only zeroes the
        // counts, and other modes let them add up across resets.
        if (!Allocate(p)) p->allocated = 0;
      } else if (p->reset_mode == 1 && p->table) {
        for (int i = 0; i < p->table_length; ++i) p->table[i] = 0;
      }
      p->output = 0;
      p->bin_steps = 0;
      p->bin_index = p->trigger_mode == 0 ? 0 : -1;
      p->spiking = 0;
      return 1;
    case CHECK: {
      bool input = false, trigger = false;
      for (Msg* m : MsgsIn(p)) {
        if (m->type == PSTH_INVM || m->type == PSTH_INSPIKE) input = true;
        if (m->type == PSTH_TRIGGER) trigger = true;
      }
      if (!input) ErrorMessage("peristim", "Wrong number of INPUT msg.", p);
      if (p->trigger_mode != 0 && !trigger) ErrorMessage("peristim", "No TRIGGER msg.", p);
      if (p->num_bins < 5) ErrorMessage("peristim", "Bad num_bins value.", p);
      if (!(p->binwidth > 0.0f)) ErrorMessage("peristim", "Bad binwidth value.", p);
      return 1;
    }
    case COPY: {
      new_peristim_type* copy = static_cast<new_peristim_type*>(action->data);
      if (!copy) return 0;
      // The copy needs a table of its own, because DELETE frees the table of each element.
      copy->table = DupArray(p->table, p->table_length);
      if (!copy->table) {
        copy->table_length = 0;
        copy->allocated = 0;
      }
      return 1;
    }
    case DELETE:
      std::free(p->table);
      p->table = nullptr;
      p->table_length = 0;
      p->allocated = 0;
      return 1;
  }
  return 0;
}
