// The tabulated channel: up to three gates X, Y, Z whose A (alpha) and
// B (alpha + beta = 1/tau) tables are looked up each step,
//   dG/dt = A(u) - B(u) G,   Gk = Gbar X^Xpower Y^Ypower Z^|Zpower|,
//   Ik = (Ek - V) Gk.
// X and Y read the voltage; Z reads the concentration (Z_conc) or the
// voltage, or, with a negative Zpower, opens at conc A(V).
#include <cmath>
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
#include "shell/shell.h"
#include "shell/symtab.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// One call's view of the incoming messages, rebuilt from scratch by ReadMessages and then used by
// the step, the reset and the restore. Nothing in it outlives the call, so an input without a
// message falls back to its default: conc to 0, g to plain Gbar.
struct Inputs {
  double V = 0.0;     // V
  double conc = 0.0;  // concentration units of the Z tables
  double g;           // S: Gbar plus the ADD_GBAR offsets of this step
};

// Walks the message list until the count runs out or a link is null. For V and conc the last
// message read wins, while ADD_GBAR offsets add up. Ek is the exception to the local result: it is
// written into the element and stays there until another EK message or a set changes it.
inline Inputs ReadMessages(tab_channel_type* c, double V0, bool apply_ek) {
  Inputs in;
  in.V = V0;
  // Starting from Gbar on each call keeps the offsets of one step from piling up in the next.
  in.g = c->Gbar;
  Msg* m = c->msgin;
  for (unsigned int n = c->nmsgin; n && m; --n, m = m->next_in) {
    switch (m->type) {
      case TABCHAN_VOLTAGE:
        if (HasSlots(m, 1)) in.V = SlotValue(m, 0);
        break;
      case TABCHAN_CONCEN:
        if (HasSlots(m, 1)) in.conc = SlotValue(m, 0);
        break;
      case TABCHAN_DOMAINCONC:
        // The product of the two slots is divided by the element's surface: slots 6 and 0.5 with
        // surface 2 give a conc of 1.5. CHECK reports a surface that is not above zero.
        if (HasSlots(m, 2)) in.conc = SlotValue(m, 0) * SlotValue(m, 1) / c->surface;
        break;
      case TABCHAN_EK:
        // Only the step passes apply_ek as true; RESET and RESTORE2 compute Ik with the Ek already
        // stored.
        if (apply_ek && HasSlots(m, 1)) c->Ek = static_cast<float>(SlotValue(m, 0));
        break;
      case TABCHAN_ADD_GBAR:
        if (HasSlots(m, 1)) in.g += SlotValue(m, 0);
        break;
      default:
        break;
    }
  }
  return in;
}

// One gate's step. A gate whose tables are missing keeps its state.
inline double Step(tab_channel_type* c, int method, const char* name, double state, const interpol_struct* ta,
                   const interpol_struct* tb, double u, double scale, bool instant, double dt) {
  // The unchanged state is still multiplied into the conductance by the caller, so a missing table
  // freezes the gate's factor instead of removing it.
  if (!ta || !tb) return state;
  // The scale belongs to A alone. With A(u) = 2, B(u) = 4 and a scale of 0.5 the gate heads for
  // 0.5 * 2 / 4 = 0.25, at an unchanged rate B.
  double A = scale * TabInterp(ta, u);
  double B = TabInterp(tb, u);
  // An instant gate jumps to its steady state A / B, so neither its old state nor dt has any
  // influence.
  return instant ? A / B : IntegrateMethod(method, c, name, state, A, B, dt);
}

// Solves dG/dt = A - B G = 0 for G, the value Step would settle at under constant input. The scale
// and missing-table rules match those of Step and must be kept in line with it.
inline double Steady(double state, const interpol_struct* ta, const interpol_struct* tb, double u, double scale) {
  if (!ta || !tb) return state;
  return scale * TabInterp(ta, u) / TabInterp(tb, u);
}

// Reads the messages once so that every gate sees the same inputs, advances the gates in use, and
// forms Gk and Ik from the new states, not the old ones. Without a VOLTAGE message V is 0 here,
// whereas Reset may fall back to EREST_ACT.
[[gnu::always_inline]] inline void Process(tab_channel_type* c) {
  Inputs in = ReadMessages(c, 0.0, true);
  const int method = c->object->method;
  // The masked bits of the flags are the index of the element's clock, whose value is the time
  // step.
  const double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
  double g = in.g;
  // A power of zero takes the gate out entirely: it is neither advanced nor multiplied in, and its
  // state stays as it was.
  if (c->Xpower != 0.0f) {
    c->X = Step(c, method, "X", c->X, c->X_A, c->X_B, in.V, 1.0, c->instant & INSTANTX, dt);
    g *= GatePower(c->X, c->Xpower);
  }
  if (c->Ypower != 0.0f) {
    c->Y = Step(c, method, "Y", c->Y, c->Y_A, c->Y_B, in.V, 1.0, c->instant & INSTANTY, dt);
    g *= GatePower(c->Y, c->Ypower);
  }
  // The sign of Zpower selects the form of the gate. Above zero, Z_conc decides which input
  // indexes the tables; below zero, Z_conc is ignored.
  if (c->Zpower > 0.0f) {
    double u = c->Z_conc ? in.conc : in.V;
    c->Z = Step(c, method, "Z", c->Z, c->Z_A, c->Z_B, u, 1.0, c->instant & INSTANTZ, dt);
    g *= GatePower(c->Z, c->Zpower);
  } else if (c->Zpower < 0.0f) {
    // The tables are indexed by voltage and the concentration scales A. At conc 0 the opening term
    // vanishes and the gate can only decay towards 0.
    c->Z = Step(c, method, "Z", c->Z, c->Z_A, c->Z_B, in.V, in.conc, c->instant & INSTANTZ, dt);
    // The sign was only a switch, so it is removed before raising: a Zpower of -2 multiplies by Z
    // squared.
    g *= GatePower(c->Z, -c->Zpower);
  }
  c->Gk = g;
  // Positive when V lies below Ek: Ek = 0.045, V = -0.055 and Gk = 2 give Ik = 0.2.
  c->Ik = (c->Ek - in.V) * c->Gk;
}

// Puts the gates in use at their steady state for the present inputs instead of integrating, then
// forms Gk and Ik as the step does, so the two must combine gates alike. Gates with a power of
// zero keep their old state.
void Reset(tab_channel_type* c) {
  c->activation = 0.0f;
  // The lookup comes first so that an undefined EREST_ACT gives 0. A VOLTAGE message overrides
  // this value in ReadMessages.
  double V0 = SymtabLook(GlobalSymbols, "EREST_ACT") ? GetScriptDouble("EREST_ACT") : 0.0;
  Inputs in = ReadMessages(c, V0, false);
  double g = in.g;
  if (c->Xpower != 0.0f) {
    c->X = Steady(c->X, c->X_A, c->X_B, in.V, 1.0);
    g *= GatePower(c->X, c->Xpower);
  }
  if (c->Ypower != 0.0f) {
    c->Y = Steady(c->Y, c->Y_A, c->Y_B, in.V, 1.0);
    g *= GatePower(c->Y, c->Ypower);
  }
  if (c->Zpower > 0.0f) {
    c->Z = Steady(c->Z, c->Z_A, c->Z_B, c->Z_conc ? in.conc : in.V, 1.0);
    g *= GatePower(c->Z, c->Zpower);
  } else if (c->Zpower < 0.0f) {
    // The concentration-multiplied gate starts at its steady state too,
    // whatever Z_conc says, as PROCESS treats it.
    c->Z = Steady(c->Z, c->Z_A, c->Z_B, in.V, in.conc);
    g *= GatePower(c->Z, -c->Zpower);
  }
  c->Gk = g;
  c->Ik = (c->Ek - in.V) * c->Gk;
}

// Only reports and alters nothing; it runs through all its tests, so one CHECK can print several
// messages for the same element.
void Check(tab_channel_type* c) {
  int voltage = 0, concen = 0;
  for (Msg* m : MsgsIn(c)) {
    if (m->type == TABCHAN_DOMAINCONC && c->surface <= 0.0f) ErrorMessage("tabchannel", "surface field not set.", c);
    if (m->type == TABCHAN_VOLTAGE) ++voltage;
    // Both kinds share a counter because both set the same conc input.
    if (m->type == TABCHAN_CONCEN || m->type == TABCHAN_DOMAINCONC) ++concen;
  }
  if (!voltage) ErrorMessage("tabchannel", "Missing VOLTAGE msg.", c);
  // ReadMessages would keep only the last of several concentrations, so any two are reported, even
  // two of the same kind.
  if (concen > 1) ErrorMessage("tabchannel", "CONCEN msg cannot be combined with DOMAINCONC msg.", c);
  if (c->Zpower != 0.0f && c->Z_conc && !concen) ErrorMessage("tabchannel", "Missing CONCEN msg.", c);
  // Tests the alloced flags, not the table pointers. TABCREATE and SET raise these flags, and
  // gates with a power of zero need none.
  if ((c->Xpower != 0.0f && !c->X_alloced) || (c->Ypower != 0.0f && !c->Y_alloced) ||
      (c->Zpower != 0.0f && !c->Z_alloced))
    ErrorMessage("tabchannel", "Factor tables not allocated.", c);
}

}  // namespace

int TabChannelProcess(Element* element) {
  Process(static_cast<tab_channel_type*>(element));
  return 0;
}

// Hands out the addresses of the element's own table pointers and flag, so that callers can
// replace a table as well as read it. The name must be exactly one character, "X" but not "XY"; on
// false the outputs are left unset and must not be read.
bool TabChannelGate(tab_channel_type* c, const char* gate, interpol_struct*** a, interpol_struct*** b,
                    short** alloced) {
  if (!gate || !gate[0] || gate[1]) return false;
  switch (gate[0]) {
    case 'X': *a = &c->X_A; *b = &c->X_B; *alloced = &c->X_alloced; return true;
    case 'Y': *a = &c->Y_A; *b = &c->Y_B; *alloced = &c->Y_alloced; return true;
    case 'Z': *a = &c->Z_A; *b = &c->Z_B; *alloced = &c->Z_alloced; return true;
    default: return false;
  }
}

namespace {
// Holds the latest string passed back by OlfPassBack, which is its owner.
char* calc_result = nullptr;
}

// The string lent to the action lives only until the next call, which frees it; a caller that
// needs it longer must copy it.
void OlfPassBack(Action* action, double value) {
  FreeString(calc_result);
  calc_result = ftoa(value);
  action->passback = calc_result;
}

int TabChannel(Element* element, Action* action) {
  tab_channel_type* c = static_cast<tab_channel_type*>(element);
  if (debug > 1) ActionHeader("tabchannel", element, action);
  // Pairs A and B gate by gate, so gate g owns entries 2g and 2g + 1. TABDELETE relies on this,
  // and kNames and the SHOW flags must keep the same order.
  interpol_struct** tables[6] = {&c->X_A, &c->X_B, &c->Y_A, &c->Y_B, &c->Z_A, &c->Z_B};
  static const char* const kNames[6] = {"X_A", "X_B", "Y_A", "Y_B", "Z_A", "Z_B"};
  switch (action->type) {
    case CREATE:
      // A new element's Z gate reads the concentration unless Z_conc is later cleared.
      c->Z_conc = 1;
      return 1;
    case INIT:
      c->activation = 0.0f;
      return 0;
    case PROCESS:
      return TabChannelProcess(c);
    case RESET:
      Reset(c);
      return 0;
    case CHECK:
      Check(c);
      return 0;
    case TABCREATE: {
      if (action->argc < 4) {
        std::printf("usage : %s field xdivs xmin xmax\n", "tabcreate");
        return 0;
      }
      interpol_struct **a, **b;
      short* alloced;
      if (!TabChannelGate(c, action->argv[0], &a, &b, &alloced)) {
        std::printf("field '%s' not known\n", action->argv[0]);
        return 0;
      }
      long xdivs = std::strtol(action->argv[1], nullptr, 10);
      double xmin = Atod(action->argv[2]), xmax = Atod(action->argv[3]);
      // Tested while still a long, before the narrowing to int below could change the number.
      if (xdivs < 0 || xdivs > 100000000) {
        std::printf("tabcreate: %ld divisions is invalid\n", xdivs);
        return 0;
      }
      interpol_struct* ta = create_interpol(static_cast<int>(xdivs), xmin, xmax);
      interpol_struct* tb = create_interpol(static_cast<int>(xdivs), xmin, xmax);
      // Both tables must exist before either is installed, so a failed creation leaves the gate's
      // present pair in place.
      if (!ta || !tb) {
        InterpolFreeIfUnused(ta);
        InterpolFreeIfUnused(tb);
        return 0;
      }
      InterpolAssign(a, ta);
      InterpolAssign(b, tb);
      *alloced = 1;
      return 0;
    }
    case TABFILL: {
      if (action->argc < 3) {
        std::printf("usage : %s field xdivs fill_mode\n", "tabfill");
        return 0;
      }
      interpol_struct **a, **b;
      short* alloced;
      if (!TabChannelGate(c, action->argv[0], &a, &b, &alloced)) {
        std::printf("field '%s' not known\n", action->argv[0]);
        return 0;
      }
      int xdivs = static_cast<int>(std::strtol(action->argv[1], nullptr, 10));
      short mode = static_cast<short>(std::strtol(action->argv[2], nullptr, 10));
      fill_table(*a, xdivs, mode);
      fill_table(*b, xdivs, mode);
      return 0;
    }
    case TABDELETE: {
      // Counted: a table that copies of this element still use stays theirs.
      short* flags[3] = {&c->X_alloced, &c->Y_alloced, &c->Z_alloced};
      for (int g = 0; g < 3; ++g) {
        // Gates that were not marked as allocated are skipped, pointers included.
        if (!*flags[g]) continue;
        InterpolAssign(tables[2 * g], nullptr);
        InterpolAssign(tables[2 * g + 1], nullptr);
        *flags[g] = 0;
      }
      return 0;
    }
    case SET: {
      if (action->argc != 2 || !action->argv) return 0;
      // Assigning a whole table is tried first; other forms of the field name fall through to the
      // scaling below.
      if (SetTable(c, 2, action->argv, action->data, "X_A X_B Y_A Y_B Z_A Z_B")) {
        // A gate whose two tables are both in place can be used.
        if (c->X_A && c->X_B) c->X_alloced = 1;
        if (c->Y_A && c->Y_B) c->Y_alloced = 1;
        if (c->Z_A && c->Z_B) c->Z_alloced = 1;
        return 1;
      }
      const char* field = action->argv[0];
      for (int i = 0; i < 6; ++i) {
        // Splits a name such as "X_B->name" into the table, its first three characters, the arrow,
        // and the part from position 5 on. Since && stops at the first mismatch, a shorter name is
        // never read past its end.
        if (!std::strncmp(field, kNames[i], 3) && !std::strncmp(field + 3, "->", 2)) {
          if (*tables[i]) scale_table(*tables[i], field + 5, action->argv[1]);
          break;
        }
      }
      return 0;
    }
    case SHOW: {
      short flags[6] = {c->X_alloced, c->X_alloced, c->Y_alloced, c->Y_alloced, c->Z_alloced, c->Z_alloced};
      for (int i = 0; i < 6; ++i)
        if (ShowInterpol(action, kNames[i], *tables[i], flags[i], 100)) return 1;
      return 0;
    }
    case SAVE2: {
      // Only the gate states are saved; RESTORE2 works out Gk and Ik again from them.
      double values[3] = {c->X, c->Y, c->Z};
      SaveDoubles(action, values, 3);
      return 0;
    }
    case RESTORE2: {
      double values[3];
      int r = RestoreDoubles(action, values, 3, "TabChannel", c);
      // Any other result is returned with the gates and the conductance untouched.
      if (r == 0) {
        c->X = values[0];
        c->Y = values[1];
        c->Z = values[2];
        // What the next step reads from this one follows from the gates.
        Inputs in = ReadMessages(c, 0.0, false);
        // Combines the gates as Process does but without Step, so restoring does not advance them
        // in time.
        double g = in.g;
        if (c->Xpower != 0.0f) g *= GatePower(c->X, c->Xpower);
        if (c->Ypower != 0.0f) g *= GatePower(c->Y, c->Ypower);
        if (c->Zpower > 0.0f) g *= GatePower(c->Z, c->Zpower);
        else if (c->Zpower < 0.0f) g *= GatePower(c->Z, -c->Zpower);
        c->Gk = g;
        c->Ik = (c->Ek - in.V) * c->Gk;
      }
      return r;
    }
    case DUMP:
      if (action->argc == 1 && !std::strcmp(action->argv[0], "post"))
        for (int i = 0; i < 6; ++i) DumpInterpol(static_cast<FILE*>(action->data), c, *tables[i], kNames[i]);
      return 0;
    case COPY: {
      // The copy shares every table: each gains a user.
      tab_channel_type* copy = static_cast<tab_channel_type*>(action->data);
      if (copy) {
        // Holds are taken through the copy's own pointers, which must already be filled in. Each
        // balances the release the copy makes on its DELETE.
        interpol_struct* shared[6] = {copy->X_A, copy->X_B, copy->Y_A, copy->Y_B, copy->Z_A, copy->Z_B};
        for (interpol_struct* t : shared) InterpolHold(t);
      }
      return 1;
    }
    case DELETE:
      // Gives up this element's use of each table, matching the hold taken at creation or COPY.
      for (interpol_struct** t : tables) InterpolAssign(t, nullptr);
      return 1;
    default:
      return 0;
  }
}

namespace {

enum class Calc { MINF, ALPHA, BETA };

// Common body of the three CALC actions. B holds alpha + beta, so beta is the difference: A = 2
// and B = 5 give MINF 0.4, ALPHA 2 and BETA 3. An unknown gate or a missing table passes back 0.
int TabChannelCalc(Element* element, Action* action, Calc which, const char* usage) {
  tab_channel_type* c = static_cast<tab_channel_type*>(element);
  if (action->argc != 2 || !action->argv) {
    ReportError("usage : %s gate voltage\n", usage);
    return 0;
  }
  interpol_struct **a, **b;
  short* alloced;
  float V = Atof(action->argv[1]);
  // The query leaves a trace: the voltage asked for stays in activation until INIT, RESET or
  // another write.
  c->activation = V;
  double value = 0.0;
  // The gate test must come first, since a and b are set only when it succeeds.
  if (TabChannelGate(c, action->argv[0], &a, &b, &alloced) && *a && *b) {
    double A = TabInterp(*a, V), B = TabInterp(*b, V);
    value = which == Calc::MINF ? A / B : (which == Calc::ALPHA ? A : B - A);
  }
  OlfPassBack(action, value);
  return 0;
}

}  // namespace

int TabChannel_CALC_MINF(Element* element, Action* action) {
  return TabChannelCalc(element, action, Calc::MINF, "CALC_MINF");
}
int TabChannel_CALC_ALPHA(Element* element, Action* action) {
  return TabChannelCalc(element, action, Calc::ALPHA, "CALC_ALPHA");
}
int TabChannel_CALC_BETA(Element* element, Action* action) {
  return TabChannelCalc(element, action, Calc::BETA, "CALC_BETA");
}
