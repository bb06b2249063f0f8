// The dendrodendritic synapse: a graded presynaptic voltage, through a
// transform table, plus direct and random activation, drives a
// dual-exponential conductance Gk with current Ik = (Ek - V) Gk.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

// Messages add to activation, which drives a two-stage filter: X follows activation, Y follows X,
// and Y times norm gives the conductance and the current. The filter constants come from Recalc,
// so RESET or RECALC has to run before the first PROCESS and again after a change of tau1, tau2,
// gmax or the clock step. The other actions look after the transform table, which copies of the
// element share through a user count, and save or restore the filter state.
int DEBUG_DDSyn = 0;

namespace {

// Message types as matched in Process and CHECK. The first three read one slot; the random one
// reads two, a rate and the amount to add.
enum : int { DD_VOLTAGE = 0, DD_ACTIVATION = 1, DD_V_PRESYN = 2, DD_RAND_ACTIVATION = 3 };

void Process(dd_syn_type* d) {
  const double dt = clock_value[d->flags & ELEMENT_CLOCK_MASK];
  double V = 0;
  Msg* m = d->msgin;
  for (unsigned n = d->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case DD_VOLTAGE:
        // With several voltage messages the last one read wins; with none V stays 0, which CHECK
        // reports.
        if (HasSlots(m, 1)) V = SlotValue(m, 0);
        break;
      case DD_ACTIVATION:
        if (HasSlots(m, 1)) d->activation = static_cast<float>(d->activation + SlotValue(m, 0));
        break;
      case DD_V_PRESYN:
        if (d->transf_alloced && d->transf && HasSlots(m, 1))
          d->activation = static_cast<float>(d->activation + TabInterp(d->transf, SlotValue(m, 0)));
        break;
      case DD_RAND_ACTIVATION: {
        if (!HasSlots(m, 2)) break;
        double r = Q_RNG();
        // Rate times dt is compared with one draw: a rate of 50 with dt 0.001 gives 0.05, so the
        // amount in slot 1 is added when the draw is 0.05 or less.
        if (SlotValue(m, 0) * dt >= r) d->activation = static_cast<float>(d->activation + SlotValue(m, 1));
        break;
      }
      default:
        break;
    }
  }
  // The X from before this step is kept because Y is driven by it. From rest, an activation
  // changes X in this step and reaches Y and Gk in the next.
  const double x0 = d->X;
  d->X = d->activation * d->xconst1 + x0 * d->xconst2;
  d->Y = x0 * d->yconst1 + d->Y * d->yconst2;
  d->Gk = d->norm * d->Y;
  d->Ik = (d->Ek - V) * d->Gk;
}

void Recalc(dd_syn_type* d) {
  DualExpConstants(d->tau1, d->tau2, d->gmax, clock_value[d->flags & ELEMENT_CLOCK_MASK], false, &d->xconst1,
                   &d->xconst2, &d->yconst1, &d->yconst2, &d->norm);
}

}  // namespace

int DDSyn(Element* element, Action* action) {
  dd_syn_type* d = static_cast<dd_syn_type*>(element);
  if (debug + DEBUG_DDSyn > 1) ActionHeader("DDSyn", element, action);
  switch (action->type) {
    case PROCESS:
      Process(d);
      return 0;
    case INIT:
      // INIT leaves X and Y alone, so a conductance under way goes on decaying; RESET clears these
      // too.
      d->activation = 0;
      return 0;
    case RESET:
      d->activation = 0;
      d->Gk = d->X = d->Y = 0;
      Recalc(d);
      return 0;
    case RECALC:
      Recalc(d);
      return 0;
    case CHECK: {
      bool voltage = false;
      for (Msg* m : MsgsIn(d)) voltage = voltage || m->type == DD_VOLTAGE;
      if (!voltage) ErrorMessage("DDSyn", "No membrane potential.", d);
      if (d->tau1 <= 0 || d->tau2 <= 0) ErrorMessage("DDSyn", "Invalid tau parameters.", d);
      if (!d->transf_alloced) ErrorMessage("DDSyn", "Transform table not allocated.", d);
      return 0;
    }
    case SET: {
      if (action->argc != 2 || !action->argv) return 0;
      if (SetTable(d, 2, action->argv, action->data, "transf")) return 1;
      const char* field = action->argv[0];
      // Skipping the eight characters of the prefix hands scale_table the bare name, so
      // "transf->sy" becomes "sy".
      if (!std::strncmp(field, "transf->", 8)) {
        // Without a table there is nothing to rescale; the kernel then finds
        // no sub-field to assign either.
        if (d->transf) scale_table(d->transf, field + 8, action->argv[1]);
      }
      return 0;
    }
    case TABCREATE: {
      if (action->argc < 3 || !action->argv) {
        std::printf("usage : %s xdivs xmin xmax\n", "tabcreate");
        return 0;
      }
      long xdivs = std::strtol(action->argv[0], nullptr, 10);
      // The upper bound also keeps the number within int for the cast below. Text without digits
      // reads as 0, which makes a table of one entry.
      if (xdivs < 0 || xdivs > 100000000) {
        std::printf("tabcreate: %ld divisions is invalid\n", xdivs);
        return 0;
      }
      interpol_struct* t = create_interpol(static_cast<int>(xdivs), Atod(action->argv[1]), Atod(action->argv[2]));
      if (!t) return 0;
      // The table made before stays with the copies that share it.
      InterpolAssign(&d->transf, t);
      d->transf_alloced = 1;
      return 0;
    }
    case TABFILL: {
      if (action->argc < 2 || !action->argv) {
        std::printf("usage : %s xdivs fill_mode\n", "tabfill");
        return 0;
      }
      if (!d->transf) {
        ErrorMessage("DDSyn", "Transform table not allocated.", d);
        return 0;
      }
      fill_table(d->transf, static_cast<int>(std::strtol(action->argv[0], nullptr, 10)),
                 static_cast<short>(std::strtol(action->argv[1], nullptr, 10)));
      return 0;
    }
    case DUMP:
      if (action->argc == 1 && action->argv && !std::strcmp(action->argv[0], "post") && d->transf)
        DumpInterpol(static_cast<FILE*>(action->data), d, d->transf, "transf");
      return 0;
    case SAVE2: {
      // RESTORE2 reads the values back in this same order, so the two lists must change together.
      double v[3] = {d->Gk, d->X, d->Y};
      SaveDoubles(action, v, 3);
      return 0;
    }
    case RESTORE2: {
      double v[3];
      int left = RestoreDoubles(action, v, 3, "DDSyn", d);
      // A nonzero result leaves before a field is written, so the old state stays whole.
      if (left) return left;
      d->Gk = v[0];
      d->X = v[1];
      d->Y = v[2];
      return 0;
    }
    case COPY: {
      // Copies share the transform: it gains a user.
      dd_syn_type* c = static_cast<dd_syn_type*>(action->data);
      if (c) InterpolHold(c->transf);
      return 1;
    }
    case DELETE:
      // Gives up this element's use and clears the field; the table itself goes when its last user
      // does.
      InterpolAssign(&d->transf, nullptr);
      return 0;
    default:
      return 0;
  }
}
