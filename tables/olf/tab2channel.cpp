// The tabulated channel with two-dimensional gate tables: each gate X, Y, Z
// looks its A (alpha) and B (alpha + beta) up at two of the inputs V, C1
// and C2, chosen by the gate's index:
//   dG/dt = A - B G,   Gk = (Gbar + ADD_GBAR) X^Xpower Y^Ypower Z^Zpower,
//   Ik = (Ek - V) Gk.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/exp_euler.h"
#include "kernel/library.h"
#include "kernel/schedule.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/symtab.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// One gate in a common form, so that X, Y and Z go through the same loop. state points into the
// element, so a write through it changes the channel's own X, Y or Z.
struct GateRef {
  float power;
  double* state;
  short index;
  interpol2d_struct* a;
  interpol2d_struct* b;
  short instant_bit;
  const char* name;
};

// The used gates in the order X, Y, Z (Z only with a positive power).
int Gates(tab2channel_type* c, GateRef out[3]) {
  // Returns how many entries of out were filled; the ones after them are not set and must not be
  // read.
  int n = 0;
  if (c->Xpower != 0.0f) out[n++] = {c->Xpower, &c->X, c->Xindex, c->X_A, c->X_B, INSTANTX, "X"};
  if (c->Ypower != 0.0f) out[n++] = {c->Ypower, &c->Y, c->Yindex, c->Y_A, c->Y_B, INSTANTY, "Y"};
  if (c->Zpower > 0.0f) out[n++] = {c->Zpower, &c->Z, c->Zindex, c->Z_A, c->Z_B, INSTANTZ, "Z"};
  return n;
}

// One step or one reset. Both read the inputs, bring the gates up to date in order and multiply
// them into the conductance; they differ in the starting voltage and in how a gate gets its value.
void Advance(tab2channel_type* c, bool reset) {
  double V0 = 0.0;
  if (reset) {
    c->activation = 0.0f;
    // The script's EREST_ACT is used if that symbol exists, otherwise 0. In a normal step V0 stays
    // 0.
    V0 = SymtabLook(GlobalSymbols, "EREST_ACT") ? GetScriptDouble("EREST_ACT") : 0.0;
  }
  TableInputs in = ReadTableInputs(c, c->Gbar, c->surface, V0, reset ? nullptr : &c->Ek);
  const int method = c->object->method;
  // The low bits of the element's flags choose its clock, and dt is the step of that clock.
  const double dt = clock_value[c->flags & ELEMENT_CLOCK_MASK];
  double g = in.g;
  // A and B carry over from gate to gate when a gate's index or tables
  // give no lookup (CHECK reports those gates).
  double A = 0.0, B = 0.0;
  GateRef gates[3];
  int n = Gates(c, gates);
  for (int k = 0; k < n; ++k) {
    GateRef& gate = gates[k];
    // A gate without its tables keeps its state (CHECK reports it); a
    // steady state of B = 0 would be 0/0 and is not taken either.
    if (gate.a && gate.b) {
      interpAB(gate.index, gate.a, gate.b, &A, &B, in.V, in.C1, in.C2);
      // With dG/dt = 0 the equation gives G = A/B, for instance 125/500 = 0.25. Reset puts gates
      // there, and a gate marked instant goes there at each step instead of being integrated.
      if (reset || (c->instant & gate.instant_bit)) {
        if (B != 0.0) *gate.state = A / B;
      } else {
        *gate.state = IntegrateMethod(method, c, gate.name, *gate.state, A, B, dt);
      }
    }
    // The gate's factor uses the state just updated. With Xpower 3, Ypower 1, X = 0.5 and Y = 0.6,
    // g ends as 0.125 * 0.6 = 0.075 of its starting value.
    g *= GatePower(*gate.state, gate.power);
  }
  c->Gk = g;
  // Gk has to be stored first, since the current is formed from the field and not from g.
  c->Ik = (c->Ek - in.V) * c->Gk;
}

// Compares the incoming messages and the tables with what the gate indices need. It reports and
// changes nothing.
void Check(tab2channel_type* c) {
  const TableMsgCounts count = CountTableMsgs(c, c->surface, "tab2Dchannel");
  const int voltage = count.voltage, concen1 = count.concen1, concen2 = count.concen2;
  if (concen1 > 1) ErrorMessage("tab2Dchannel", "CONCEN2 msg cannot be combined with DOMAINCONC msg.", c);
  // The indices of all three gates count here, whatever their powers, so an unused gate's index
  // can ask for a message too.
  const short indices[3] = {c->Xindex, c->Yindex, c->Zindex};
  auto any = [&](bool (*uses)(int)) {
    for (short i : indices)
      if (uses(i)) return true;
    return false;
  };
  if (any(IndexUsesVoltage) && !voltage) ErrorMessage("tab2Dchannel", "Missing VOLTAGE msg.", c);
  if (any(IndexUsesConcen1) && !concen1) ErrorMessage("tab2Dchannel", "Missing CONCEN1 msg.", c);
  if (any(IndexUsesConcen2) && !concen2) ErrorMessage("tab2Dchannel", "Missing CONCEN2 msg.", c);
  // A domain concentration arrives in the place of C1, as IndexInputs shows, so the count for
  // concen1 is the one to test.
  if (any(IndexUsesDomain) && !concen1) ErrorMessage("tab2Dchannel", "Missing DOMAINCONC msg.", c);
  static const char* const kUnknown[3] = {"Unknown Xindex.", "Unknown Yindex.", "Unknown Zindex."};
  for (int k = 0; k < 3; ++k)
    if (indices[k] < -5 || indices[k] > 3) ErrorMessage("tab2Dchannel", kUnknown[k], c);
  // The flags are set by TabCreate after both tables of a gate were made, so a clear flag on a
  // gate with a power means its lookups have nothing to read.
  if ((c->Xpower != 0.0f && !c->X_alloced) || (c->Ypower != 0.0f && !c->Y_alloced) ||
      (c->Zpower != 0.0f && !c->Z_alloced))
    ErrorMessage("tab2Dchannel", "Factor tables not allocated.", c);
}

// Makes the A and B tables of one gate with the same divisions and ranges. The return value is 0
// on failure too; the printed message is the sign of it.
int TabCreate(tab2channel_type* c, Action* action) {
  if (action->argc < 7 || !action->argv) {
    std::printf("usage : %s field xdivs xmin xmax ydivs ymin ymax\n", "TABCREATE");
    std::printf("  set xdivs to zero for 1-dimensional table\n");
    return 0;
  }
  const char* gate = action->argv[0];
  interpol2d_struct **a = nullptr, **b = nullptr;
  short* alloced = nullptr;
  // The gate must be exactly one character, so "X" is accepted and "X_A" is reported as unknown.
  if (gate[0] && !gate[1]) {
    switch (gate[0]) {
      case 'X': a = &c->X_A; b = &c->X_B; alloced = &c->X_alloced; break;
      case 'Y': a = &c->Y_A; b = &c->Y_B; alloced = &c->Y_alloced; break;
      case 'Z': a = &c->Z_A; b = &c->Z_B; alloced = &c->Z_alloced; break;
      default: break;
    }
  }
  if (!a) {
    std::printf("field '%s' not known\n", gate);
    return 0;
  }
  // The x axis comes first and the y axis second. For a gate with a single input xdivs is 0 and
  // the y values describe that input, because IndexInputs puts it on y and sets x to 0.
  int xdivs = static_cast<int>(std::strtol(action->argv[1], nullptr, 10));
  int ydivs = static_cast<int>(std::strtol(action->argv[4], nullptr, 10));
  double xmin = Atod(action->argv[2]), xmax = Atod(action->argv[3]);
  double ymin = Atod(action->argv[5]), ymax = Atod(action->argv[6]);
  *a = create_interpol2d(xdivs, ydivs, xmin, xmax, ymin, ymax);
  *b = create_interpol2d(xdivs, ydivs, xmin, xmax, ymin, ymax);
  // The gate is usable only when both of its tables were made.
  if (*a && *b) *alloced = 2;
  return 0;
}

}  // namespace

// Maps a gate's index to the two lookup coordinates. A single input goes on y with x = 0, and the
// domain cases read C1. For an unknown index it returns false and leaves x and y unset.
bool IndexInputs(int index, double V, double C1, double C2, double* x, double* y) {
  switch (index) {
    case VOLT_INDEX: *x = 0; *y = V; return true;
    case C1_INDEX: *x = 0; *y = C1; return true;
    case C2_INDEX: *x = 0; *y = C2; return true;
    case DOMAIN_INDEX: *x = 0; *y = C1; return true;
    case VOLT_C1_INDEX: *x = V; *y = C1; return true;
    case VOLT_C2_INDEX: *x = V; *y = C2; return true;
    case VOLT_DOMAIN_INDEX: *x = V; *y = C1; return true;
    case C1_C2_INDEX: *x = C1; *y = C2; return true;
    case DOMAIN_C2_INDEX: *x = C1; *y = C2; return true;
    default: return false;
  }
}

void interpAB(short index, interpol2d_struct* A_table, interpol2d_struct* B_table, double* A, double* B, double V,
              double C1, double C2) {
  double x, y;
  // An unknown index leaves *A and *B as the caller had them, so the caller must have given them a
  // value before.
  if (!IndexInputs(index, V, C1, C2, &x, &y)) return;
  *A = Tab2DInterp(A_table, x, y);
  *B = Tab2DInterp(B_table, x, y);
}

// The object's action function. It returns 0 except when SHOW has found its table or RESTORE2
// reports a failure.
int Tab2DChannel(Element* element, Action* action) {
  tab2channel_type* c = static_cast<tab2channel_type*>(element);
  if (debug > 1) ActionHeader("tab2Dchannel", element, action);
  // The order must match kNames, since SET and SHOW use one index for both arrays.
  interpol2d_struct* tables[6] = {c->X_A, c->X_B, c->Y_A, c->Y_B, c->Z_A, c->Z_B};
  static const char* const kNames[6] = {"X_A", "X_B", "Y_A", "Y_B", "Z_A", "Z_B"};
  switch (action->type) {
    case INIT:
      c->activation = 0.0f;
      return 0;
    case PROCESS:
      Advance(c, false);
      return 0;
    case RESET:
      Advance(c, true);
      return 0;
    case CHECK:
      Check(c);
      return 0;
    case TABCREATE:
      return TabCreate(c, action);
    case SET: {
      if (action->argc != 2 || !action->argv) return 0;
      const char* field = action->argv[0];
      // A field such as "Y_B->sy" is split by position: three characters of table name, the arrow,
      // and from the sixth character on the name handed to scale_table2d. A table that does not
      // exist is passed over.
      for (int i = 0; i < 6; ++i)
        if (!std::strncmp(field, kNames[i], 3) && !std::strncmp(field + 3, "->", 2)) {
          if (tables[i]) scale_table2d(tables[i], field + 5, action->argv[1]);
          break;
        }
      return 0;
    }
    case SHOW:
      for (int i = 0; i < 6; ++i)
        if (ShowInterpol(action, kNames[i], tables[i], 2, 20)) return 1;
      return 0;
    case SAVE2: {
      // The three gate states are all that is saved. Their order has to agree with RESTORE2 below.
      double values[3] = {c->X, c->Y, c->Z};
      SaveDoubles(action, values, 3);
      return 0;
    }
    case RESTORE2: {
      double values[3];
      int left = RestoreDoubles(action, values, 3, "tab2Dchannel", c, "Invalid savedata length.");
      // A failed restore leaves before the gates are touched, so the channel keeps its earlier
      // state.
      if (left) return left;
      c->X = values[0];
      c->Y = values[1];
      c->Z = values[2];
      // What the next step reads from this one follows from the gates.
      TableInputs in = ReadTableInputs(c, c->Gbar, c->surface, 0.0, nullptr);
      double g = in.g;
      GateRef gates[3];
      // Forms the same product as Advance but leaves the gates alone, so that a restore does not
      // move them on by a step.
      for (int k = 0, n = Gates(c, gates); k < n; ++k) g *= GatePower(*gates[k].state, gates[k].power);
      c->Gk = g;
      c->Ik = (c->Ek - in.V) * c->Gk;
      return 0;
    }
    default:
      return 0;
  }
}
