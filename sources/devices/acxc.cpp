// crosscorr and autocorr: histograms of the delays between spikes. Spike
// times go into rings; a reference spike is finished once the whole window
// after it has passed, one per step, and each partner inside its window
// adds one count to the bin of its delay.
#include <cstdio>
#include <cstdlib>

#include "kernel/library.h"
#include "kernel/schedule.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

constexpr int XSPIKE = 0;
constexpr int YSPIKE = 1;
constexpr int ACSPIKE = 0;

// From -1, the mark for "no spike yet", this gives 0, so the first spike lands at the start of the
// ring. n must be above 0.
inline int Advance(int p, int n) { return (p + 1) % n; }

inline bool InRing(int p, int n) { return p >= 0 && p < n; }

// The ring length for a span num_bins * binwidth (1000 spikes per unit of
// time); 0 when the span holds none.
int MaxSpikes(int num_bins, float binwidth) {
  float span = static_cast<float>(num_bins) * binwidth;
  // 64 bins of 0.25 span 16 and give 16000 entries. A negative binwidth gives a negative length,
  // which both callers reject along with 0.
  return TruncToInt(1000.0f * span);
}

// Pointers and lengths are cleared together, so a second call does no harm, and with length 0
// InRing refuses every index.
void FreeXC(doxc_type* x) {
  std::free(x->xcarray);
  std::free(x->sp1times);
  std::free(x->sp2times);
  x->xcarray = nullptr;
  x->sp1times = x->sp2times = nullptr;
  x->xc_length = x->ring1_length = x->ring2_length = 0;
}

// Makes the three arrays from the present num_bins and binwidth; false
// (nothing allocated) when a ring would have no entry.
bool AllocXC(doxc_type* x) {
  FreeXC(x);
  // Half the span, because the window reaches this far to both sides of a reference spike: 64 bins
  // of 0.25 give 8.
  x->wintime = static_cast<float>(x->num_bins) * x->binwidth * 0.5f;
  x->maxspikes = MaxSpikes(x->num_bins, x->binwidth);
  int ring1 = x->maxspikes / 2;
  if (x->num_bins < 1 || ring1 < 1) {
    ErrorMessage("crosscorr", "num_bins * binwidth leaves no room for a spike in", x);
    return false;
  }
  x->xcarray = NewArray<int>(x->num_bins);
  x->sp1times = NewArray<float>(ring1);
  x->sp2times = NewArray<float>(x->maxspikes);
  if (!x->xcarray || !x->sp1times || !x->sp2times) {
    FreeXC(x);
    ErrorMessage("crosscorr", "out of memory for the histogram of", x);
    return false;
  }
  // The lengths are stored apart from num_bins and maxspikes so that later bounds checks and
  // copies follow what was really allocated, even if num_bins is changed before the next
  // allocation.
  x->xc_length = x->num_bins;
  x->ring1_length = ring1;
  x->ring2_length = x->maxspikes;
  return true;
}

void FreeAC(doac_type* a) {
  std::free(a->acarray);
  std::free(a->sptimes);
  a->acarray = nullptr;
  a->sptimes = nullptr;
  a->ac_length = a->ring_length = 0;
}

// Works like AllocXC with a single ring, but the window is the whole span, 16 for 64 bins of 0.25,
// since a reference spike is paired only with later ones.
bool AllocAC(doac_type* a) {
  FreeAC(a);
  a->wintime = static_cast<float>(a->num_bins) * a->binwidth;
  a->maxspikes = MaxSpikes(a->num_bins, a->binwidth);
  if (a->num_bins < 1 || a->maxspikes < 1) {
    ErrorMessage("autocorr", "num_bins * binwidth leaves no room for a spike in", a);
    return false;
  }
  a->acarray = NewArray<int>(a->num_bins);
  a->sptimes = NewArray<float>(a->maxspikes);
  if (!a->acarray || !a->sptimes) {
    FreeAC(a);
    ErrorMessage("autocorr", "out of memory for the histogram of", a);
    return false;
  }
  a->ac_length = a->num_bins;
  a->ring_length = a->maxspikes;
  return true;
}

// Counts a delay bin of a histogram of `length` entries allocated, the
// bin test reading the present num_bins.
inline bool Countable(int bin, int num_bins, int length) { return bin >= 0 && bin < num_bins && bin < length; }

}  // namespace

int Doxc(Element* element, Action* action) {
  doxc_type* x = static_cast<doxc_type*>(element);
  switch (action->type) {
    case PROCESS: {
      float t = static_cast<float>(simulation_time);
      int n1 = x->ring1_length, n2 = x->ring2_length;
      // Every index is checked against the allocated rings before use. The two curr indexes may
      // also be -1, but the calc indexes may not, since they are read directly.
      bool usable = x->allocated && x->xcarray && InRing(x->calc1idx, n1) && InRing(x->calc2idx, n2) &&
                    (x->curr1idx == -1 || InRing(x->curr1idx, n1)) && (x->curr2idx == -1 || InRing(x->curr2idx, n2));
      for (Msg* m : MsgsIn(x)) {
        if (!HasSlots(m, 1)) continue;
        if (m->type == XSPIKE) {
          float v = static_cast<float>(SlotValue(m, 0));
          if (usable && v > x->threshold) {
            // There is no test for a rising edge: an input that stays above threshold stores one
            // spike on each step.
            x->curr1idx = Advance(x->curr1idx, n1);
            x->sp1times[x->curr1idx] = t;
            x->no1spks++;
            x->dontnow = 0;
          }
        } else if (m->type == YSPIKE) {
          double v = SlotValue(m, 0);
          // The Y train is compared with a fixed 0.5; the threshold field applies to X only.
          if (usable && v > 0.5) {
            x->curr2idx = Advance(x->curr2idx, n2);
            x->sp2times[x->curr2idx] = t;
            x->no2spks++;
          }
        }
      }
      // This step's spikes are already stored here. X spikes wait uncounted until the Y train has
      // at least one spike.
      if (!usable || x->dontnow || x->curr1idx == -1 || x->curr2idx == -1) return 1;
      float ref = x->sp1times[x->calc1idx];
      float w = x->wintime;
      if (!(t - w > ref)) return 1;
      // A reference spike whose window would begin before time 0 is passed over.
      if (ref > w) {
        int p = x->calc2idx;
        bool counting = true;
        // Targets too early for this reference spike are too early for every later one.
        while (x->sp2times[p] < ref - w) {
          // The search must not pass the newest target, as the entries beyond it hold no newer
          // spike. If even that one is too early, nothing is counted, and calc2idx stays there for
          // the next reference spike.
          if (x->calc2idx == x->curr2idx) {
            counting = false;
            break;
          }
          x->calc2idx = Advance(x->calc2idx, n2);
          p = Advance(p, n2);
        }
        double inverse = 1.0 / static_cast<double>(x->binwidth);
        // Only p moves from here on. calc2idx stays at the first target in this window because the
        // windows of later reference spikes can overlap it and need the same targets again.
        while (counting) {
          float y = x->sp2times[p];
          if (!(y < ref + w)) break;
          // Adding w shifts delays from -w..w to 0..2w, so that zero delay falls in the middle
          // bin. With w 8 and binwidth 0.25, a target at 21 for a reference at 20 gives 9 and bin
          // 36; a simultaneous one gives bin 32. A target at exactly ref + w would give bin 64 of
          // 64, which is why the loop stops before it.
          float delay = y - ref + w;
          int bin = TruncToInt(delay * inverse);
          if (Countable(bin, x->num_bins, x->xc_length))
            x->xcarray[bin]++;
          else
            std::printf("error in xcloop: bin = %d", bin);
          if (p == x->curr2idx) break;
          p = Advance(p, n2);
        }
      }
      // The newest reference spike is finished, so calc1idx moves on to the place the next one
      // will fill. dontnow blocks the reading of that place until an X spike has been stored
      // there.
      if (x->calc1idx == x->curr1idx) x->dontnow = 1;
      x->calc1idx = Advance(x->calc1idx, n1);
      return 1;
    }
    case RESET:
      x->no1spks = x->no2spks = 0;
      x->curr1idx = x->curr2idx = -1;
      x->calc1idx = x->calc2idx = 0;
      x->dontnow = 1;
      if (!x->allocated) {
        if (x->num_bins > 0 && AllocXC(x)) x->allocated = 1;
      } else if (x->reset_mode == 1) {
        // Remaking the arrays zeroes the counts and takes up a changed num_bins or binwidth. In
        // other reset modes the histogram goes on adding up across resets. After a failure,
        // allocated is 0 and the next RESET tries again.
        if (!AllocXC(x)) x->allocated = 0;
      }
      return 1;
    case COPY: {
      doxc_type* copy = static_cast<doxc_type*>(action->data);
      if (!copy) return 0;
      // The copy needs arrays of its own, since DELETE frees them for each element separately.
      copy->xcarray = DupArray(x->xcarray, x->xc_length);
      copy->sp1times = DupArray(x->sp1times, x->ring1_length);
      copy->sp2times = DupArray(x->sp2times, x->ring2_length);
      if (x->allocated && (!copy->xcarray || !copy->sp1times || !copy->sp2times)) {
        // A partly made set is released and marked unallocated, so the copy ignores spikes until a
        // RESET gives it new arrays.
        FreeXC(copy);
        copy->allocated = 0;
      }
      return 1;
    }
    case DELETE:
      FreeXC(x);
      x->allocated = 0;
      return 1;
  }
  return 0;
}

int Doac(Element* element, Action* action) {
  doac_type* a = static_cast<doac_type*>(element);
  switch (action->type) {
    case PROCESS: {
      float t = static_cast<float>(simulation_time);
      int n = a->ring_length;
      bool usable = a->allocated && a->acarray && InRing(a->calcidx, n) && (a->curridx == -1 || InRing(a->curridx, n));
      for (Msg* m : MsgsIn(a)) {
        if (m->type != ACSPIKE || !HasSlots(m, 1)) continue;
        float v = static_cast<float>(SlotValue(m, 0));
        if (usable && v > a->threshold) {
          a->curridx = Advance(a->curridx, n);
          a->sptimes[a->curridx] = t;
          a->nospks++;
          a->dont = 0;
        }
      }
      // At least two spikes, and none finished on a step whose newest
      // spike sits at ring position 0.
      if (!usable || a->dont == 1 || a->curridx <= 0) return 1;
      float first = a->sptimes[a->calcidx];
      float w = a->wintime;
      // The window must have closed completely: with w 16, a spike at 10 is finished on the first
      // step later than 26.
      if (!(t - w > first)) return 1;
      double inverse = 1.0 / static_cast<double>(a->binwidth);
      // The scan starts one past the reference spike, so a spike is never paired with itself and
      // bin 0 holds only real short delays. With binwidth 0.25, spikes at 10 and 13 add one to bin
      // 12.
      for (int p = Advance(a->calcidx, n);; p = Advance(p, n)) {
        float y = a->sptimes[p];
        if (!(y < first + w)) break;
        float delay = y - first;
        int bin = TruncToInt(delay * inverse);
        if (Countable(bin, a->num_bins, a->ac_length))
          a->acarray[bin]++;
        else
          std::printf("Error in doac: bin = %d\n", bin);
        if (p == a->curridx) break;
      }
      if (a->curridx - 1 <= a->calcidx) a->dont = 1;
      a->calcidx = Advance(a->calcidx, n);
      return 1;
    }
    case RESET:
      a->dont = 1;
      a->nospks = 0;
      a->curridx = -1;
      a->calcidx = 0;
      if (!a->allocated) {
        if (a->num_bins > 0 && AllocAC(a)) a->allocated = 1;
      } else if (a->reset_mode == 1) {
        if (!AllocAC(a)) a->allocated = 0;
      }
      // Only the spike times are zeroed here; the counts in acarray are kept unless the arrays
      // were just remade.
      if (a->allocated && a->sptimes)
        for (int i = 0; i < a->ring_length; ++i) a->sptimes[i] = 0.0f;
      return 1;
    case COPY: {
      doac_type* copy = static_cast<doac_type*>(action->data);
      if (!copy) return 0;
      copy->acarray = DupArray(a->acarray, a->ac_length);
      copy->sptimes = DupArray(a->sptimes, a->ring_length);
      if (a->allocated && (!copy->acarray || !copy->sptimes)) {
        FreeAC(copy);
        copy->allocated = 0;
      }
      return 1;
    }
    case DELETE:
      FreeAC(a);
      a->allocated = 0;
      return 1;
  }
  return 0;
}
