// The tabulated gate: dm/dt = alpha (1 - m) - beta m with alpha and beta
// looked up at the input and then multiplied and added to by messages.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// Computes the state m of a gate from two rate tables indexed by its input. PROCESS takes the
// input and the rate corrections from incoming messages, looks up both tables and either
// integrates m or sets it to its steady state; RESET starts m from the bare tables. Copies share
// the tables, so these are replaced, held and released through InterpolAssign and InterpolHold.
// The alloced flags decide whether PROCESS and RESET use a table, while the CALC actions go by the
// pointers.
enum : int { MSG_VOLTAGE = 0, MSG_SUM_ALPHA = 2, MSG_PRD_ALPHA = 3, MSG_SUM_BETA = 4, MSG_PRD_BETA = 5, MSG_EREST = 6 };

// The table of field "alpha" or "beta"; null for any other name.
bool GateTable(tab_gate_type* g, const char* field, interpol_struct*** table, short** alloced) {
  if (!std::strcmp(field, "alpha")) {
    *table = &g->alpha;
    *alloced = &g->alpha_alloced;
    return true;
  }
  if (!std::strcmp(field, "beta")) {
    *table = &g->beta;
    *alloced = &g->beta_alloced;
    return true;
  }
  return false;
}

void Process(tab_gate_type* g) {
  double sum_a = 0.0, prd_a = 1.0, sum_b = 0.0, prd_b = 1.0;
  Msg* m = g->msgin;
  // Stops at the message count or at a null link, whichever comes first. The last VOLTAGE message
  // wins, SUM and PRD messages accumulate, and without a VOLTAGE message the previous activation
  // is kept.
  for (unsigned int n = g->nmsgin; n && m; --n, m = m->next_in) {
    if (!HasSlots(m, 1)) continue;
    switch (m->type) {
      case MSG_VOLTAGE: g->activation = static_cast<float>(SlotValue(m, 0)); break;
      case MSG_SUM_ALPHA: sum_a += SlotValue(m, 0); break;
      case MSG_PRD_ALPHA: prd_a *= SlotValue(m, 0); break;
      case MSG_SUM_BETA: sum_b += SlotValue(m, 0); break;
      case MSG_PRD_BETA: prd_b *= SlotValue(m, 0); break;
      default: break;
    }
  }
  const interpol_struct* ta = g->alpha_alloced ? g->alpha : nullptr;
  const interpol_struct* tb = g->beta_alloced ? g->beta : nullptr;
  // Products apply before sums whatever the message order: a table value of 2 with PRD 3 and SUM
  // 0.5 gives 2 * 3 + 0.5 = 6.5. A missing table counts as 1, so messages alone can supply a rate.
  double alpha = (ta ? TabInterp(ta, g->activation) * prd_a : prd_a) + sum_a;
  double beta = (tb ? TabInterp(tb, g->activation) * prd_b : prd_b) + sum_b;
  if (g->instantaneous) {
    g->m = alpha / (alpha + beta);
  } else {
    double dt = clock_value[g->flags & ELEMENT_CLOCK_MASK];
    // The equation is rearranged to dm/dt = alpha - (alpha + beta) m, hence the two terms passed.
    g->m = IntegrateMethod(g->object->method, g, "m", g->m, alpha, alpha + beta, dt);
  }
}

void Reset(tab_gate_type* g) {
  for (Msg* m : MsgsIn(g))
    if (m->type == MSG_VOLTAGE && HasSlots(m, 1)) g->activation = static_cast<float>(SlotValue(m, 0));
  // A second pass, so that an EREST message overrides VOLTAGE wherever it stands in the list.
  for (Msg* m : MsgsIn(g))
    if (m->type == MSG_EREST && HasSlots(m, 1)) g->activation = static_cast<float>(SlotValue(m, 0));
  // SUM and PRD messages play no part here: table rates of 1 and 3 start m at 1 / (1 + 3) = 0.25.
  if (g->alpha_alloced && g->beta_alloced && g->alpha && g->beta) {
    double a = TabInterp(g->alpha, g->activation), b = TabInterp(g->beta, g->activation);
    g->m = a / (a + b);
  } else {
    g->m = 0.0;
  }
}

}  // namespace

int TabGate(Element* element, Action* action) {
  tab_gate_type* g = static_cast<tab_gate_type*>(element);
  if (debug > 1) ActionHeader("tabgate", element, action);
  switch (action->type) {
    case PROCESS:
      Process(g);
      break;
    case RESET:
      Reset(g);
      break;
    case TABCREATE: {
      if (action->argc < 4) {
        std::printf("usage : %s field xdivs xmin xmax\n", "tabcreate");
        break;
      }
      interpol_struct** table;
      short* alloced;
      if (!GateTable(g, action->argv[0], &table, &alloced)) {
        std::printf("field '%s' not known\n", action->argv[0]);
        break;
      }
      // The range is tested on the long, before the cast, so that a large count cannot turn into a
      // different int.
      long xdivs = std::strtol(action->argv[1], nullptr, 10);
      interpol_struct* t = xdivs < 0 || xdivs > 100000000
                               ? nullptr
                               : create_interpol(static_cast<int>(xdivs), Atod(action->argv[2]), Atod(action->argv[3]));
      if (!t) {
        std::printf("tabcreate: %ld divisions is invalid\n", xdivs);
        break;
      }
      // Done once the new table exists, so a refused size leaves the gate as it was.
      InterpolAssign(table, t);
      *alloced = 1;
      break;
    }
    case TABFILL: {
      if (action->argc < 3) {
        std::printf("usage : %s field xdivs fill_mode\n", "tabfill");
        break;
      }
      interpol_struct** table;
      short* alloced;
      if (!GateTable(g, action->argv[0], &table, &alloced)) {
        std::printf("field '%s' not known\n", action->argv[0]);
        break;
      }
      fill_table(*table, static_cast<int>(std::strtol(action->argv[1], nullptr, 10)),
                 static_cast<short>(std::strtol(action->argv[2], nullptr, 10)));
      break;
    }
    case SET: {
      if (action->argc != 2 || !action->argv) return 0;
      if (SetTable(g, 2, action->argv, action->data, "alpha beta")) {
        // The result of SetTable does not tell which table changed, so both flags are brought in
        // line with the pointers.
        if (g->alpha) g->alpha_alloced = 1;
        if (g->beta) g->beta_alloced = 1;
        return 1;
      }
      const char* field = action->argv[0];
      // Offset 7 skips the name and a two-character separator, and the length test makes sure that
      // something follows; for beta the offset is 6.
      if (!std::strncmp(field, "alpha", 5) && std::strlen(field) > 7 && g->alpha)
        scale_table(g->alpha, field + 7, action->argv[1]);
      else if (!std::strncmp(field, "beta", 4) && std::strlen(field) > 6 && g->beta)
        scale_table(g->beta, field + 6, action->argv[1]);
      return 0;
    }
    case SAVE2:
      SaveDoubles(action, &g->m, 1);
      break;
    case RESTORE2: {
      double m;
      int r = RestoreDoubles(action, &m, 1, "TabGate", g);
      // Read through a local, so that a failed restore leaves m unchanged.
      if (r == 0) g->m = m;
      return r;
    }
    case DUMP:
      if (action->argc == 1 && !std::strcmp(action->argv[0], "post")) {
        DumpInterpol(static_cast<FILE*>(action->data), g, g->alpha, "alpha");
        DumpInterpol(static_cast<FILE*>(action->data), g, g->beta, "beta");
      }
      break;
    case COPY: {
      tab_gate_type* copy = static_cast<tab_gate_type*>(action->data);
      // The new element points at the same tables; without its own hold, deleting one element
      // could free tables the other still uses.
      if (copy) {
        InterpolHold(copy->alpha);
        InterpolHold(copy->beta);
      }
      return 1;
    }
    case DELETE:
      InterpolAssign(&g->alpha, nullptr);
      InterpolAssign(&g->beta, nullptr);
      return 1;
    default:
      break;
  }
  return 0;
}

namespace {

enum class Calc { MINF, ALPHA, BETA };

// Looks up both rates at the voltage argument, without SUM or PRD corrections, and passes back the
// value asked for. The voltage stays in activation; MINF also overwrites m, while ALPHA and BETA
// leave it.
int TabGateCalc(Element* element, Action* action, Calc which, const char* name) {
  tab_gate_type* g = static_cast<tab_gate_type*>(element);
  if (action->argc >= 1 && action->argv) {
    g->activation = Atof(action->argv[0]);
  } else {
    ReportError("%s action requires voltage argument\n", name);
  }
  // A missing table counts as 0 here, not as the 1 that Process assumes.
  double a = g->alpha ? TabInterp(g->alpha, g->activation) : 0.0;
  double b = g->beta ? TabInterp(g->beta, g->activation) : 0.0;
  double value = a;
  if (which == Calc::BETA) value = b;
  if (which == Calc::MINF) {
    value = a / (a + b);
    g->m = value;
  }
  OlfPassBack(action, value);
  return 0;
}

}  // namespace

int TabGate_CALC_MINF(Element* element, Action* action) { return TabGateCalc(element, action, Calc::MINF, "CALC_MINF"); }
int TabGate_CALC_ALPHA(Element* element, Action* action) {
  return TabGateCalc(element, action, Calc::ALPHA, "CALC_ALPHA");
}
int TabGate_CALC_BETA(Element* element, Action* action) { return TabGateCalc(element, action, Calc::BETA, "CALC_BETA"); }
