// The table element: a lookup of its input, a waveform played in a loop or
// once, a recorder of values or spike times, a store of other elements'
// fields, or a delay line, chosen by step_mode; and statistics over its
// entries (TABOP).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "tables/olf/olf.h"

namespace {

// Runs a table element whose step_mode decides what PROCESS does with input, output and table. The
// fields change meaning with the mode: output is a looked-up value when playing but the number of
// stored entries when recording, and input may hold a value, a time offset, the last sample or a
// ring position. RESET clears output but not input, so recording restarts at entry 0. TABCREATE or
// SET must supply a table before anything can be stored. TAB2FIELDS sends the entries of
// TAB_FIELDS back to the fields behind the messages.
enum : short { TAB_IO = 0, TAB_LOOP = 1, TAB_ONCE = 2, TAB_BUF = 3, TAB_SPIKE = 4, TAB_FIELDS = 5, TAB_DELAY = 6 };
enum : int { MSG_INPUT = 0, MSG_SUM = 1, MSG_PRD = 2, MSG_INPUT2 = 3 };

// Index of a stored count or ring position (value + 0.5 truncated), or -1
// when it does not fall on an entry below `limit`.
inline int EntryIndex(double value, int limit) {
  // 2.4 gives 2 and 2.6 gives 3. The range is tested on the double, so a huge value or a NaN
  // yields -1 and never reaches the cast.
  double k = std::trunc(value + 0.5);
  return k >= 0.0 && k < limit ? static_cast<int>(k) : -1;
}

inline double SlotOr(Msg* m, int i, double fallback) { return HasSlots(m, i + 1) ? SlotValue(m, i) : fallback; }

void Process(table_type* t) {
  interpol_struct* tab = t->alloced ? t->table : nullptr;
  const double now = simulation_time;
  switch (t->step_mode) {
    case TAB_IO: {
      double sum = 0.0, product = 1.0;
      for (Msg* m : MsgsIn(t)) {
        if (!HasSlots(m, 1)) continue;
        switch (m->type) {
          case MSG_INPUT: t->input = SlotValue(m, 0); break;
          case MSG_SUM: sum += SlotValue(m, 0); break;
          case MSG_PRD: product *= SlotValue(m, 0); break;
          default: break;
        }
      }
      // Products apply before sums whatever the message order: table value 4, PRD 0.5 and SUM 1
      // give 3. Without a table the messages alone make the output.
      t->output = tab ? TabInterp(tab, t->input) * product + sum : product + sum;
      break;
    }
    case TAB_LOOP: {
      if (!tab) {
        t->input = t->output = now;
      } else if (t->stepsize != 0.0) {
        // Steps before looking up, so the first output lies one step past the starting input.
        // Beyond xmax it restarts exactly at xmin and drops the overshoot: with range 0 to 1 and
        // step 0.4, input 0.8 goes to 1.2 and so to 0.
        double x = t->input + t->stepsize;
        if (x > tab->xmax) x = tab->xmin;
        t->output = TabInterp(tab, x);
        t->input = x;
      } else {
        // Played in simulated time with input as an offset, period the
        // table's width, from the table's first entry.
        double w = tab->xmax - tab->xmin;
        if (!(w > 0.0)) break;  // refused at RESET
        // Takes the whole periods out of the time: for a table from 1 to 3 (w = 2) with input 0
        // and time 5, n is 2 and the lookup is at 1 + (5 - 4) = 2.
        double s = t->input + now;
        double n = std::trunc(s / w);
        t->output = TabInterp(tab, tab->xmin + (s - n * w));
      }
      break;
    }
    case TAB_ONCE:
      if (!tab) {
        t->input = t->output = now;
      } else if (t->stepsize == 0.0) {
        // Here input is a fixed offset added to the time, while the branch below advances it by
        // stepsize; neither wraps at xmax.
        t->output = TabInterp(tab, t->input + now);
      } else {
        t->input += t->stepsize;
        t->output = TabInterp(tab, t->input);
      }
      break;
    case TAB_BUF:
      for (Msg* m : MsgsIn(t)) {
        if (m->type != MSG_INPUT || !HasSlots(m, 1)) continue;
        t->input = SlotValue(m, 0);
        // output counts the stored entries. Once it reaches xdivs, further messages update input
        // and nothing else.
        if (!tab || !tab->table || !(t->output < tab->xdivs)) continue;
        // The limit is xdivs + 1 because a fractional count may round up: with xdivs 3, an output
        // of 2.6 selects entry 3.
        int k = EntryIndex(t->output, tab->xdivs + 1);
        if (k < 0) continue;
        tab->table[k] = t->input;
        t->output += 1.0;
        tab->xmax = t->output;
      }
      break;
    case TAB_SPIKE:
      if (!tab || !tab->table) break;
      for (Msg* m : MsgsIn(t)) {
        if (m->type != MSG_INPUT || !HasSlots(m, 1)) continue;
        double v = SlotValue(m, 0);
        // stepsize is the threshold, and input holds the previous sample. Only an upward crossing
        // is stored, so a value that stays above is recorded once: with threshold 0, -0.07
        // followed by 0.02 stores the current time.
        if (v > t->stepsize && t->input < t->stepsize && t->output >= 0.0 && t->output < tab->xdivs) {
          int k = EntryIndex(t->output, tab->xdivs + 1);
          if (k >= 0) {
            tab->table[k] = now;
            t->output += 1.0;
            tab->xmax = t->output;
          }
        }
        // Updated even when the table is full, since the next comparison needs the latest sample.
        t->input = v;
      }
      break;
    case TAB_FIELDS: {
      if (!tab || !tab->table) break;
      // k is the next entry to write. INPUT uses it and advances; INPUT2 first moves it to the
      // index in its second slot. INPUT, INPUT, INPUT2 with index 10, INPUT thus fill entries 0,
      // 1, 10 and 11. TabToFields repeats this walk and must number the messages the same way.
      long k = 0;
      for (Msg* m : MsgsIn(t)) {
        if (m->type == MSG_INPUT2) {
          if (!HasSlots(m, 2)) continue;
          double index = std::trunc(SlotValue(m, 1));
          // The bounds keep the conversion to long defined; a NaN fails them too.
          k = index > -1e9 && index < 1e9 ? static_cast<long>(index) : -1;
        } else if (m->type != MSG_INPUT || !HasSlots(m, 1)) {
          continue;
        }
        if (k >= 0 && k < tab->xdivs) tab->table[k] = SlotValue(m, 0);
        ++k;
      }
      break;
    }
    case TAB_DELAY:
      if (!tab || !tab->table) break;
      for (Msg* m : MsgsIn(t)) {
        if (m->type != MSG_INPUT || !HasSlots(m, 1)) continue;
        double v = SlotValue(m, 0);
        int k = EntryIndex(t->input, tab->xdivs);
        if (k < 0) continue;
        // The old entry is read before the new value replaces it, so a value comes out xdivs
        // messages after it went in: with xdivs 3, the fourth message brings out the first. input
        // holds the ring position.
        t->output = tab->table[k];
        tab->table[k] = v;
        t->input = k + 1 >= tab->xdivs ? 0 : k + 1;
      }
      break;
    default:
      break;
  }
}

// Writes entries back through the pointer of each message's first slot, into the fields the
// messages read. Entries are matched by position in the message list, so the list must be the one
// that filled the table.
void TabToFields(table_type* t) {
  interpol_struct* tab = t->alloced ? t->table : nullptr;
  if (!tab || !tab->table || t->step_mode != TAB_FIELDS) return;
  long k = 0;
  for (Msg* m : MsgsIn(t)) {
    if (m->type == MSG_INPUT2) {
      if (!HasSlots(m, 2)) continue;
      double index = std::trunc(SlotValue(m, 1));
      k = index > -1e9 && index < 1e9 ? static_cast<long>(index) : -1;
    } else if (m->type != MSG_INPUT || !HasSlots(m, 1)) {
      continue;
    }
    if (k >= 0 && k < tab->xdivs) {
      double v = tab->table[k];
      void* field = MSGPTR(m, 0);
      // The casts show which field type each code stands for; integer fields lose the fraction, so
      // -2.7 becomes -2. A slot of another type is reported but still uses up its entry, which
      // keeps later ones aligned.
      switch (GetSlotType(MSGSLOT(m), 0)) {
        case 5: *static_cast<double*>(field) = v; break;
        case 4: *static_cast<float*>(field) = static_cast<float>(v); break;
        case 3: *static_cast<int*>(field) = static_cast<int>(std::trunc(v)); break;
        case 2: *static_cast<short*>(field) = static_cast<short>(static_cast<int>(std::trunc(v))); break;
        default:
          ReportWarning("in %s: TAB2FIELDS can only convert doubles, floats, ints and shorts\n", Pathname(t));
          break;
      }
    }
    ++k;
  }
}

void TabOp(table_type* t, Action* action) {
  interpol_struct* tab = t->alloced ? t->table : nullptr;
  if (!tab || !tab->table) return;
  int argc = action->argc;
  char** argv = action->argv;
  if (argc < 1) {
    std::printf("usage : %s op [min max [divs]]\n", "TABOP");
    std::printf("op must be one of:\n");
    std::printf("a = average, m = min, M = Max, r= range\n");
    std::printf("s = slope, i = intercept, f = freq\n");
    std::printf("S = Sqrt(sum of squares)\n");
    std::printf("Divs is the # of table entries to be used. It defaults to xdivs");
    return;
  }
  // Just the first letter counts, and its case matters: "max" selects the minimum, "Max" the
  // maximum.
  char op = argv[0][0];
  int n = tab->xdivs;
  double lo = tab->xmin, hi = tab->xmax;
  int start = 0, end = n;
  if (argc == 4) {
    long divs = std::strtol(argv[3], nullptr, 10);
    if (divs < 1 || divs > tab->xdivs) {
      ReportWarning("in %s, divs %ld is out of range\n", Pathname(t), divs);
      return;
    }
    n = static_cast<int>(divs);
  }
  // Turns bounds in x into entry numbers, end excluded. divs matters for a recorded table, whose
  // xmax is the count: with xdivs 100, xmin 0 and xmax 20, divs 20 makes the scale 1 and the range
  // 5 to 10 covers entries 5 to 9; without divs the scale is 5 and it covers 25 to 49.
  if (argc >= 3) {
    lo = Atof(argv[1]);
    hi = Atof(argv[2]);
    double scale = n / (tab->xmax - tab->xmin);
    // Limits the value to 0..n before the conversion to int; a NaN becomes 0.
    auto clamp = [n](double v) {
      v = std::trunc(v);
      return !(v > 0.0) ? 0 : (v > n ? n : static_cast<int>(v));
    };
    start = clamp((lo - tab->xmin) * scale);
    end = clamp((hi - tab->xmin) * scale);
    // An empty range works as a single lookup whatever the op: output gets the entry at start, and
    // input is set to -1.
    if (end <= start) {
      t->input = -1;
      t->output = tab->table[start];
      return;
    }
  }
  // Empty ranges given by the caller have returned above, so this catches a table without
  // divisions.
  if (end <= start) {
    ReportWarning("in %s, TABOP %c has no entries to work on\n", Pathname(t), op);
    return;
  }
  const double* a = tab->table;
  switch (op) {
    case 'a': {
      double sum = 0.0;
      for (int i = start; i < end; ++i) sum += a[i];
      t->output = sum / (end - start);
      break;
    }
    case 'm':
    case 'M':
    case 'r': {
      double mn = a[start], mx = a[start];
      for (int i = start; i < end; ++i) {
        // fmin and fmax pass over NaN entries as long as the range holds a number.
        mn = std::fmin(mn, a[i]);
        mx = std::fmax(mx, a[i]);
      }
      // The range is taken as minimum minus maximum: 0 or less.
      t->output = op == 'm' ? mn : (op == 'M' ? mx : mn - mx);
      break;
    }
    case 'S': {
      double sum = 0.0;
      // The sum is not divided by the count: entries 3 and 4 give 5.
      for (int i = start; i < end; ++i) sum += a[i] * a[i];
      t->output = std::sqrt(sum);
      break;
    }
    case 's':
      // Reads the entry at end itself, which the loops above exclude. With 1 and 11 at the two
      // ends of a table from 0 to 5, the slope is 10 / 5 = 2.
      t->output = (a[end] - a[start]) / (hi - lo);
      break;
    default:
      ReportWarning("Intercept and freq not yet implemented\n");
      break;
  }
}

}  // namespace

int TableFunc(Element* element, Action* action) {
  table_type* t = static_cast<table_type*>(element);
  if (debug > 1) ActionHeader("table", element, action);
  switch (action->type) {
    case PROCESS:
      Process(t);
      break;
    case RESET: {
      t->output = 0.0;
      interpol_struct* tab = t->alloced ? t->table : nullptr;
      if (t->step_mode == TAB_FIELDS && tab) {
        int inputs = 0;
        // INPUT2 messages are left out, as they carry their own index.
        for (Msg* m : MsgsIn(t))
          if (m->type == MSG_INPUT) ++inputs;
        if (inputs > tab->xdivs)
          ReportWarning("In table %s with stepmode TAB_FIELDS, \n input msg index %d exceeds allocated table size %d\n",
                        Pathname(t), inputs, tab->xdivs);
      }
      // Reported here because Process, given such a width, leaves output as it is without a
      // message.
      if (t->step_mode == TAB_LOOP && tab && t->stepsize == 0.0 && !(tab->xmax - tab->xmin > 0.0))
        ErrorMessage("table", "TAB_LOOP needs a table whose xmax exceeds its xmin:", t);
      break;
    }
    case TABCREATE: {
      if (action->argc < 3) {
        std::printf("usage : %s xdivs xmin xmax\n", "tabcreate");
        break;
      }
      long xdivs = std::strtol(action->argv[0], nullptr, 10);
      interpol_struct* fresh = xdivs < 0 || xdivs > 100000000
                                   ? nullptr
                                   : create_interpol(static_cast<int>(xdivs), Atod(action->argv[1]),
                                                     Atod(action->argv[2]));
      if (!fresh) {
        ErrorMessage("table", "could not create the table of", t);
        break;
      }
      // The old table is replaced after the new one exists, so a failed creation changes nothing.
      InterpolAssign(&t->table, fresh);
      t->alloced = 1;
      break;
    }
    case TABFILL:
      if (action->argc < 2) {
        std::printf("usage : %s xdivs fill_mode\n", "tabfill");
        break;
      }
      fill_table(t->alloced ? t->table : nullptr, static_cast<int>(std::strtol(action->argv[0], nullptr, 10)),
                 static_cast<short>(std::strtol(action->argv[1], nullptr, 10)));
      break;
    case TAB2FIELDS:
      TabToFields(t);
      break;
    case TABOP:
      TabOp(t, action);
      break;
    case SET: {
      if (action->argc != 2 || !action->argv) return 0;
      if (SetTable(t, action->argc, action->argv, action->data, "table")) {
        // Process ignores the table until this flag is set.
        if (t->table) t->alloced = 1;
        return 1;
      }
      const char* field = action->argv[0];
      if (!std::strncmp(field, "table", 5) && std::strlen(field) > 7 && t->table)
        scale_table(t->table, field + 7, action->argv[1]);
      return 0;
    }
    case SHOW:
      return ShowInterpol(action, "table", t->table, t->alloced, 600);
    case DUMP:
      if (action->argc == 1 && !std::strcmp(action->argv[0], "post"))
        DumpInterpol(static_cast<FILE*>(action->data), t, t->table, "table");
      break;
    case COPY:
      // The copy shares the table: one more user.
      if (action->data) InterpolHold(static_cast<table_type*>(action->data)->table);
      return 1;
    case DELETE:
      // Gives up this element's share; clearing the pointer and flag keeps later actions from
      // using the table.
      InterpolDrop(t->table);
      t->table = nullptr;
      t->alloced = 0;
      return 1;
    default:
      break;
  }
  return 0;
}
