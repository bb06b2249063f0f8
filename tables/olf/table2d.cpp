// The table2D element: a two-dimensional lookup of its two inputs, times
// the PRD messages plus the SUM messages, and the negative of that.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "tables/olf/olf.h"

namespace {
// Looks up a two-dimensional table at inputs taken from messages, scales and shifts the result and
// also gives its negative. TABCREATE builds the table; until then PROCESS works from the PRD and
// SUM messages alone. Users() counts the elements sharing a table: creation and copying go through
// Hold, replacement and deletion through Drop.
enum : int { MSG_INPUT = 0, MSG_SUM = 1, MSG_PRD = 2, MSG_X = 3, MSG_Y = 4 };

// Copies of an element share its table: the last one to let go frees it.
std::unordered_map<interpol2d_struct*, int>& Users() {
  static std::unordered_map<interpol2d_struct*, int> users;
  return users;
}

void Hold(interpol2d_struct* t) {
  // operator[] starts an unlisted table at 0, so its first hold makes the count 1.
  if (t) ++Users()[t];
}

void Drop(interpol2d_struct* t) {
  auto it = t ? Users().find(t) : Users().end();
  // A null or unlisted table is left alone. With two holders, the first drop lowers the count to 1
  // and returns; the second reaches 0 and goes on to free.
  if (it == Users().end() || --it->second > 0) return;
  // Erased before the free, because a later table may get the same address and must start its own
  // count.
  Users().erase(it);
  free_interpol2d(t);
}
}  // namespace

int Table2DFunc(Element* element, Action* action) {
  table2d_type* t = static_cast<table2d_type*>(element);
  if (debug > 1) ActionHeader("table2D", element, action);
  switch (action->type) {
    case PROCESS: {
      double sum = 0.0, product = 1.0;
      for (Msg* m : MsgsIn(t)) {
        switch (m->type) {
          case MSG_INPUT:
            // With one slot, INPUT sets the first input alone. An input that no message sets keeps
            // its last value.
            if (HasSlots(m, 1)) t->input = SlotValue(m, 0);
            if (HasSlots(m, 2)) t->input2 = SlotValue(m, 1);
            break;
          case MSG_X:
            if (HasSlots(m, 1)) t->input = SlotValue(m, 0);
            break;
          case MSG_Y:
            if (HasSlots(m, 1)) t->input2 = SlotValue(m, 0);
            break;
          case MSG_SUM:
            if (HasSlots(m, 1)) sum += SlotValue(m, 0);
            break;
          case MSG_PRD:
            if (HasSlots(m, 1)) product *= SlotValue(m, 0);
            break;
          default:
            break;
        }
      }
      interpol2d_struct* tab = t->alloced ? t->table : nullptr;
      t->output = tab ? Tab2DInterp(tab, t->input, t->input2) * product + sum : product + sum;
      t->negoutput = -t->output;
      break;
    }
    case RESET:
      t->output = 0.0;
      break;
    case TABCREATE: {
      if (action->argc < 3) {
        std::printf("usage: TABCREATE xdivs xmin xmax [ydivs ymin ymax]\n");
        break;
      }
      char** a = action->argv;
      long xdivs = std::strtol(a[0], nullptr, 10);
      double xmin = Atod(a[1]), xmax = Atod(a[2]);
      long ydivs = xdivs;
      double ymin = xmin, ymax = xmax;
      // Without a full y part the y axis takes the size and range of x; four or five arguments
      // count as three.
      if (action->argc == 6) {
        ydivs = std::strtol(a[3], nullptr, 10);
        ymin = Atod(a[4]);
        ymax = Atod(a[5]);
      }
      // Tested before the casts, so that no long is cut down to a different int.
      bool fits = xdivs >= -1 && xdivs <= 100000000 && ydivs >= -1 && ydivs <= 100000000;
      interpol2d_struct* fresh =
          create_interpol2d(fits ? static_cast<int>(xdivs) : -1, fits ? static_cast<int>(ydivs) : 0, xmin, xmax,
                            ymin, ymax);
      // A refused size leaves the element as it was.
      if (fresh) {
        if (t->alloced) Drop(t->table);
        Hold(fresh);
        t->table = fresh;
        t->alloced = 1;
      }
      break;
    }
    case SET:
      if (action->argc == 2 && action->argv && !std::strncmp(action->argv[0], "table", 5) &&
          std::strlen(action->argv[0]) > 7 && t->table)
        scale_table2d(t->table, action->argv[0] + 7, action->argv[1]);
      return 0;
    case COPY:
      // The copy uses the same table, so it needs a hold of its own before either element is
      // deleted.
      if (t->alloced) Hold(t->table);
      return 1;
    case DELETE:
      if (t->alloced) Drop(t->table);
      t->table = nullptr;
      t->alloced = 0;
      return 0;
    case TABFILL:
    default:
      break;
  }
  return 0;
}
