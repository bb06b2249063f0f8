// timetable: an ascending list of times played back as one-step pulses of
// act_val; sized by TABCREATE, filled by TABFILL from an interval process
// or a text file, and edited by TUPDATE.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "sources/devices/devices.h"
#include "sources/devices/devices_struct.h"

namespace {

// Keeps a growable array of times and, during simulation, steps through it with tabpos, giving
// act_val for one step per entry. TABCREATE or TABFILL must allocate the array before TUPDATE or
// PROCESS can use it. Fills and edits append through one store routine that grows the array in
// blocks, and cut it back to size at the end. capacity is the size held, maxpos the entries in
// use, and a failed reallocation in these paths drops the whole table. Playback looks only at the
// entry at tabpos, so the times have to be in ascending order.
constexpr int EXPONENTIAL = 1;
constexpr int GAMMA = 2;
constexpr int REGULAR = 3;
constexpr int FROM_FILE = 4;

// Consecutive intervals that leave the running time where it was (too
// short for single precision at that time) before a fill gives up.
constexpr int kMaxStalls = 1000;

// maxpos is a plain field a script can set: the entries counted are those
// the array holds.
void ClampCount(timetable_type* tt) {
  if (tt->maxpos > tt->capacity) tt->maxpos = tt->capacity;
  if (tt->maxpos < 0) tt->maxpos = 0;
}

// Leaves maxpos alone, so a caller that goes on to store or count entries has to set it itself.
void Release(timetable_type* tt) {
  std::free(tt->timetable);
  tt->timetable = nullptr;
  tt->capacity = 0;
  tt->allocated = 0;
}

bool Reserve(timetable_type* tt, int n) {
  // With a null pointer realloc acts as malloc, which lets TabFill call this straight after
  // Release. On failure the old array is still held and capacity still fits it; the caller decides
  // whether to drop it.
  float* array = static_cast<float*>(std::realloc(tt->timetable, sizeof(float) * static_cast<size_t>(n)));
  if (!array) return false;
  tt->timetable = array;
  tt->capacity = n;
  return true;
}

// Appends a time, growing the array by 100 entries first when it is full,
// and again after it so that one spare entry stays behind the last.
bool StoreIti(timetable_type* tt, float t) {
  ClampCount(tt);
  // With a capacity of 100, storing entry 99 already grows the array to 200, since it would
  // otherwise take the last place.
  if (tt->maxpos >= tt->capacity || tt->maxpos + 1 >= tt->capacity) {
    int want = (tt->maxpos >= tt->capacity ? tt->maxpos : tt->capacity) + 100;
    if (!Reserve(tt, want)) {
      std::fprintf(stderr, "\nCANNOT REALLOC TIMETABLE FOR SIZE %d\n", want);
      Release(tt);
      tt->maxpos = 0;
      return false;
    }
  }
  tt->timetable[tt->maxpos++] = t;
  return true;
}

// The next event time after t of the table's interval process with mean m.
float NextIti(timetable_type* tt, float* t, float m) {
  float delta = 0.0f;
  switch (tt->method) {
    case EXPONENTIAL: {
      float u;
      // A draw of 0 is repeated because its logarithm is infinite. With m = 10, a draw of 0.5
      // gives an interval of about 6.9.
      do u = Q_RNG();
      while (u == 0.0f);
      delta = static_cast<float>(-std::log(u) * m);
      break;
    }
    case GAMMA: {
      int n = tt->meth_desc3;
      // An order outside 1 to 6 leaves delta at 0, so the time stands still; callers rule this out
      // beforehand with Advances.
      if (n < 1 || n > 6) break;
      float p = 1.0f;
      for (int i = 0; i < n; ++i) p *= Q_RNG();
      // The log of a product of n uniform draws is a sum of n exponential intervals. meth_desc2 is
      // a fixed part of the interval, and the rest is scaled so that the mean stays m: for m = 20,
      // meth_desc2 = 5 and n = 3, -log(p) averages 3, giving 5 + 3 * 15 / 3 = 20.
      delta = static_cast<float>(tt->meth_desc2 + (-std::log(p) * (m - tt->meth_desc2) / n));
      break;
    }
    case REGULAR:
      delta = m;
      break;
  }
  *t += delta;
  return *t;
}

// An interval process that can reach a later time: a positive mean and,
// for the gamma process, an order from 1 to 6. Anything else would fill
// without end.
bool Advances(const timetable_type* tt, float mean) {
  // Written as a negated comparison so that a not-a-number mean is refused too.
  if (!(mean > 0.0f)) return false;
  if (tt->method == GAMMA) return tt->meth_desc3 >= 1 && tt->meth_desc3 <= 6;
  return tt->method == EXPONENTIAL || tt->method == REGULAR;
}

void Reseed(timetable_type* tt) {
  // A negative argument is the usual way to restart ran1 from a seed. With a seed of 0 or less the
  // running sequence simply continues.
  if (tt->seed > 0) ran1(-static_cast<long>(tt->seed));
}

void Trim(timetable_type* tt) {
  // The one extra entry also keeps the request above zero bytes when the table is empty.
  if (!Reserve(tt, tt->maxpos + 1)) {
    std::fprintf(stderr, "\nCANNOT REALLOC TIMETABLE TO %d\n", tt->maxpos + 1);
    Release(tt);
  }
}

void BubbleSort(float* a, int n) {
  if (n < 2) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      // The strict comparison leaves equal times in place; swapping them would keep the outer loop
      // running forever.
      if (a[i] > a[i + 1]) {
        float x = a[i];
        a[i] = a[i + 1];
        a[i + 1] = x;
        swapped = true;
      }
    }
  }
}

int TabCreate(timetable_type* tt, Action* action) {
  if (action->argc < 1 || !action->argv || !action->argv[0]) {
    std::fprintf(stderr, "usage : %s tablesize \n", "tabcreate");
    return 0;
  }
  long n = std::strtol(action->argv[0], nullptr, 10);
  // From here the old table is lost, even if the requested size is then refused. A missing
  // argument, by contrast, returns above and leaves it intact.
  Release(tt);
  tt->maxpos = 0;
  if (n < 0 || n > 100000000 || !(tt->timetable = NewArray<float>(n > 0 ? static_cast<int>(n) : 1))) {
    std::fprintf(stderr, "\nCANNOT ALLOC TIMETABLE\n");
    return 0;
  }
  // A size of 0 still holds one entry, so the pointer is valid while maxpos says the table is
  // empty. For larger sizes all n entries count as in use at once.
  tt->capacity = n > 0 ? static_cast<int>(n) : 1;
  tt->maxpos = static_cast<int>(n);
  tt->allocated = 1;
  return 1;
}

int TabFill(timetable_type* tt) {
  tt->maxpos = 0;
  if (tt->method < EXPONENTIAL || tt->method > FROM_FILE) {
    std::fprintf(stderr, "timetable: method field is not valid\n");
    return 0;
  }
  if (tt->method != FROM_FILE && !Advances(tt, tt->meth_desc1)) {
    std::fprintf(stderr, "timetable: the intervals of this method and meth_desc1 never reach maxtime\n");
    return 0;
  }
  Reseed(tt);
  Release(tt);
  if (!Reserve(tt, 100)) {
    std::fprintf(stderr, "\nCANNOT MALLOC TIMETABLE\n");
    return 0;
  }
  tt->allocated = 1;
  float t = 0.0f;
  FILE* file = nullptr;
  // The first interval is mirrored to before time 0 and the process is then run forward until it
  // reaches 0 or later. With a first interval of 8 and a next one of 11, t goes from -8 to 3, and
  // 3 is the first entry.
  if (tt->method == EXPONENTIAL || tt->method == GAMMA) {
    // The first event after time 0 of a process that began earlier.
    t = -NextIti(tt, &t, tt->meth_desc1);
    while (t < 0.0f) NextIti(tt, &t, tt->meth_desc1);
    if (!StoreIti(tt, t)) return 0;
  } else if (tt->method == FROM_FILE) {
    file = tt->fname ? std::fopen(tt->fname, "r") : nullptr;
    if (!file) {
      std::fprintf(stderr, "\nError in timetable: unable to open file %s\n", tt->fname ? tt->fname : "");
      Release(tt);
      return 0;
    }
  }
  int stalls = 0;
  // The test comes before the next time is drawn, so the first time beyond maxtime is still
  // stored. The regular method with interval 10 and maxtime 25 stores 10, 20 and 30.
  while (!(tt->maxtime < t)) {
    if (file) {
      char line[128];
      if (!std::fgets(line, sizeof line, file)) break;
      float v;
      if (std::sscanf(line, "%f", &v) == 1) {
        // File times are stored in the order read, without sorting, so the file itself has to be
        // ascending.
        t = v;
        if (!StoreIti(tt, t)) break;
      } else {
        std::fprintf(stderr, "\nError in file: No floating point value found on line\n");
      }
      continue;
    }
    float before = t;
    NextIti(tt, &t, tt->meth_desc1);
    // At time 16777216 an interval of 1 is lost in single precision and t does not move. One real
    // advance sets the count back to 0.
    stalls = t > before ? 0 : stalls + 1;
    if (stalls > kMaxStalls) {
      std::fprintf(stderr, "timetable: intervals too short to advance from time %g; the fill stops there\n", t);
      break;
    }
    if (!StoreIti(tt, t)) return 0;
  }
  if (file) std::fclose(file);
  // A failed store while reading a file only breaks the loop, so that the file is closed first;
  // the released table is noticed here.
  if (!tt->allocated) return 0;
  Trim(tt);
  return 1;
}

void TupdateUsage() {
  std::fprintf(stderr, "\nusage: TUPDATE mode, mode_desc1, [mode_desc2] [mode_desc3] [mode_desc4]\n");
  std::fprintf(stderr, "\nmode 1 (jitter times): TUPDATE 1 startti endti +-maxjitter\n");
  std::fprintf(stderr, "\nmode 2 (insert burst): TUPDATE 2 startti endti iti1 [iti2]\n");
  std::fprintf(stderr, "\nmode 3 (insert n spikes ): TUPDATE 3 startti endti n jitval\n");
}

// Index of the first entry greater than t (the count when none is).
int FirstAfter(const timetable_type* tt, float t) {
  // Equal times are passed over here and in LastBefore, so edits between startti and endti leave
  // entries exactly at either end untouched.
  for (int i = 0; i < tt->maxpos; ++i)
    if (tt->timetable[i] > t) return i;
  return tt->maxpos;
}

// Index of the last entry less than t; -1 when none is.
int LastBefore(const timetable_type* tt, float t) {
  int j = -1;
  for (int i = 0; i < tt->maxpos; ++i)
    if (tt->timetable[i] < t) j = i;
  return j;
}

int Tupdate(timetable_type* tt, Action* action) {
  if (!tt->allocated || !tt->timetable) return 0;
  ClampCount(tt);
  int argc = action->argv ? action->argc : 0;
  if (argc < 2) {
    TupdateUsage();
    return 0;
  }
  int mode = static_cast<int>(std::strtol(action->argv[0], nullptr, 10));
  // Arguments that are not given stay 0.
  float arg[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 1; i < argc && i < 5; ++i) arg[i - 1] = Atof(action->argv[i]);
  float startti = arg[0], endti = arg[1], p3 = arg[2], p4 = arg[3];
  float D = 0.0f, R = 0.0f;
  if (argc >= 5) {
    // The ramp of mode 2 needs iti2; without it D stays 0 and the mean stays iti1.
    D = endti - startti;
    R = p4 - p3;
  }
  switch (mode) {
    case 1: {
      if (argc < 4) std::fprintf(stderr, "\nusage mode 1 (jitter times): TUPDATE 1 startti endti +-maxjitter\n");
      Reseed(tt);
      int i = FirstAfter(tt, startti);
      int j = LastBefore(tt, endti);
      // Each entry moves by its own draw: with p3 = 2, a draw of 0.75 adds 0.5. Neighbours can
      // change places, hence the sort.
      for (int k = i; k <= j; ++k) tt->timetable[k] += (Q_RNG() - 0.5f) * p3;
      BubbleSort(tt->timetable, tt->maxpos);
      return 1;
    }
    case 2: {
      if (argc < 4) std::fprintf(stderr, "\nusage (insert burst): TUPDATE 2 startti endti iti1 [iti2]\n");
      float iti1 = p3;
      // The mean ramps from iti1 to iti2 (when given): both must be
      // positive, and the interval process one that advances.
      if (!Advances(tt, iti1) || (argc >= 5 && !Advances(tt, p4))) {
        std::fprintf(stderr, "timetable: the burst intervals of this method and iti1, iti2 never reach endti\n");
        return 0;
      }
      Reseed(tt);
      int i = FirstAfter(tt, startti);
      // Entries i to k - 1 are replaced by the burst. Those from k on are the tail, saved first
      // because the stores below overwrite their places.
      int k = LastBefore(tt, endti) + 1;
      int tail = tt->maxpos - k;
      float* saved = nullptr;
      if (tail > 0) {
        saved = DupArray(tt->timetable + k, tail);
        if (!saved) {
          std::fprintf(stderr, "\nCOULD NOT ALLOC TEMP FLOAT ARRAY SIZE %d\n", tail);
          return 0;
        }
      } else {
        tail = 0;
      }
      if (k < i) i = k;  // nothing between them is dropped twice
      tt->maxpos = i;
      float t = startti;
      // Same mirrored start as in TabFill, here around startti. With the regular method, startti
      // 100 and iti1 10, t goes to 110, then 90, then 100, so the burst begins at startti.
      t = startti - (NextIti(tt, &t, iti1) - startti);
      while (t < startti) NextIti(tt, &t, iti1);
      float mean = iti1;
      int stalls = 0;
      while (t < endti) {
        if (!StoreIti(tt, t)) {
          std::free(saved);
          return 0;
        }
        // From 100 to 200 with iti1 10 and iti2 20, the mean at t = 150 is 0.5 * 10 + 10 = 15.
        if (D > 0.0f) mean = (t - startti) / D * R + iti1;
        float before = t;
        NextIti(tt, &t, mean);
        stalls = t > before ? 0 : stalls + 1;
        if (stalls > kMaxStalls) {
          std::fprintf(stderr, "timetable: intervals too short to advance from time %g; the burst stops there\n", t);
          break;
        }
      }
      int size = tt->maxpos + tail + 1;
      if (!Reserve(tt, size)) {
        std::fprintf(stderr, "\nCANNOT REALLOC TIMETABLE TO %d\n", size);
        Release(tt);
        tt->maxpos = 0;
      } else if (tail > 0) {
        // No sort is needed in an ascending table: the kept head is at most startti, the burst
        // lies below endti, and the tail starts at endti or later.
        std::memcpy(tt->timetable + tt->maxpos, saved, sizeof(float) * static_cast<size_t>(tail));
        tt->maxpos += tail;
      }
      std::free(saved);
      return 1;
    }
    case 3: {
      if (argc < 5) std::fprintf(stderr, "\nusage (insert n spikes ): TUPDATE 3 startti endti n jitval\n");
      float n = p3, jitval = p4;
      if (n < 0.0f) {
        std::fprintf(stderr, "\nusage (insert n spikes ): TUPDATE 3 startti endti n jitval\n");
        std::fprintf(stderr, "\nERROR: Number of spikes to insert > 1 needs to be given as parameter\n");
        return 1;
      }
      // The spikes include both ends: n = 5 from 0 to 100 gives a step of 25 and times 0, 25, 50,
      // 75, 100. For n = 1 the step has no effect, as only startti is stored.
      float step = n > 1.0f ? (endti - startti) / (n - 1.0f) : n;
      float s = startti;
      for (int k = 1; static_cast<float>(k - 1) < n; ++k) {
        float time = s;
        if (jitval > 0.0f) time += (Q_RNG() - 0.5f) * jitval;
        if (!StoreIti(tt, time)) return 0;
        s += step;
      }
      Trim(tt);
      // The new times were appended behind the old ones and must be merged in. A failed Trim has
      // released the array, hence the test.
      if (tt->allocated) BubbleSort(tt->timetable, tt->maxpos);
      return 1;
    }
  }
  return 1;
}

}  // namespace

int TimetableFunc(Element* element, Action* action) {
  timetable_type* tt = static_cast<timetable_type*>(element);
  if (debug > 1) ActionHeader("TimetableFunc", element, action);
  switch (action->type) {
    case PROCESS:
      if (!tt->allocated || !tt->timetable) return 1;
      tt->activation = 0.0f;
      // At most one entry is used per step, so two entries due at the same time give pulses on two
      // successive steps.
      if (tt->tabpos >= 0 && tt->tabpos < tt->maxpos && tt->tabpos < tt->capacity &&
          tt->timetable[tt->tabpos] <= static_cast<float>(simulation_time)) {
        tt->activation = tt->act_val;
        tt->tabpos++;
      }
      return 1;
    case RESET:
      // Only rewinds playback; the stored times stay.
      tt->tabpos = 0;
      return 1;
    case SET:
      return 0;
    case TABCREATE:
      return TabCreate(tt, action);
    case TABFILL:
      return TabFill(tt);
    case TUPDATE:
      return Tupdate(tt, action);
    case COPY: {
      timetable_type* copy = static_cast<timetable_type*>(action->data);
      if (!copy) return 0;
      // The copy gets its own array because DELETE frees it. Without one, its count is cleared as
      // well, so that no entry is taken to exist.
      copy->timetable = DupArray(tt->timetable, tt->capacity);
      if (!copy->timetable) {
        copy->capacity = 0;
        copy->allocated = 0;
        copy->maxpos = 0;
      }
      return 1;
    }
    case DELETE:
      Release(tt);
      return 1;
  }
  return 0;
}
