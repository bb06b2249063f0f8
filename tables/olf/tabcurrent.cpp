// A tabulated ionic current: tables of the current I and the slope
// conductance G = -dI/dV, both per unit of Gbar, looked up at the present
// inputs. Ek is the reversal potential that makes the linearised current
// (Ek - V) Gk equal Ik, so that compartments and the solver treat the
// element like any channel. setupghk and setupNaCa fill the tables from the
// Goldman-Hodgkin-Katz current and the sodium-calcium exchanger.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/library.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "sys/getopt.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

constexpr double kFaraday = 96487.0;  // C/mol
constexpr double kGas = 8.314;        // J/(mol K)

// Serves RESET and PROCESS alike, since the current has no state of its own: the result follows
// from the present inputs and the tables. Both lookups use the same inputs and the same g.
void Update(tab_current_type* c) {
  const TableInputs in = ReadTableInputs(c, c->Gbar, c->surface, 0.0, nullptr);
  const double g = in.g, V = in.V, C1 = in.C1, C2 = in.C2;
  // Tables counted as made but missing give no current.
  if (!c->alloced || !c->G_tab || !c->I_tab) {
    // Ek is not touched on this path and keeps its last value.
    c->Gk = 0;
    c->Ik = 0;
    return;
  }
  double G = interpF(c->Gindex, c->G_tab, V, C1, C2);
  c->Gk = g * G;
  double I = interpF(c->Gindex, c->I_tab, V, C1, C2);
  c->Ik = g * I;
  // Solves I = (Ek - V) G for Ek. With V = -0.05, G = 2 and I = 0.1 it gives (-0.1 + 0.1) / 2 = 0.
  // The factor g cancels, so the unscaled values serve. When G is practically zero the division is
  // skipped and the previous Ek stays.
  if (std::fabs(G) > 1e-29) c->Ek = static_cast<float>((V * G + I) / G);
}

// Reports without changing anything. Which inputs are demanded depends on Gindex, through the
// IndexUses tests.
void Check(tab_current_type* c) {
  const TableMsgCounts count = CountTableMsgs(c, c->surface, "tabcurrent");
  const int voltage = count.voltage, concen1 = count.concen1, concen2 = count.concen2;
  const int i = c->Gindex;
  // Demanded for every Gindex, because Update needs V for Ek even when the tables are not indexed
  // by voltage.
  if (!voltage) ErrorMessage("tabcurrent", "Missing VOLTAGE msg: Ek will not be computed correctly.", c);
  if (concen1 > 1) ErrorMessage("tabcurrent", "CONCEN2 msg cannot be combined with DOMAINCONC msg.", c);
  if (IndexUsesVoltage(i) && !voltage) ErrorMessage("tabcurrent", "Missing VOLTAGE msg.", c);
  if (IndexUsesConcen1(i) && !concen1) ErrorMessage("tabcurrent", "Missing CONCEN1 msg.", c);
  if (IndexUsesConcen2(i) && !concen2) ErrorMessage("tabcurrent", "Missing CONCEN2 msg.", c);
  if (IndexUsesDomain(i) && !concen1) ErrorMessage("tabcurrent", "Missing DOMAINCONC msg.", c);
  if (!c->alloced) ErrorMessage("tabcurrent", "Itab and G-tab tables not allocated.", c);
  if (i < -5 || i > 3) ErrorMessage("tabcurrent", "Unknown Gindex.", c);
}

// Makes both tables with one geometry, whichever of the two field names is given. An element
// already marked as allocated is refused, so existing tables are not replaced.
int TabCreate(tab_current_type* c, Action* action) {
  if (action->argc < 7 || !action->argv) {
    std::printf("usage : %s field xdivs xmin xmax ydivs ymin ymax\n", "TABCREATE");
    std::printf("  G_tab and I_tab are always created together\n");
    std::printf("  set xdivs to zero for 1-dimensional table\n");
    return 0;
  }
  if (c->alloced) {
    ReportError(" G_tab and I_tab have already been created in %s.", Pathname(c));
    return 0;
  }
  const char* field = action->argv[0];
  if (std::strcmp(field, "I_tab") != 0 && std::strcmp(field, "G_tab") != 0) {
    std::printf("field '%s' not known\n", field);
    return 0;
  }
  int xdivs = static_cast<int>(std::strtol(action->argv[1], nullptr, 10));
  int ydivs = static_cast<int>(std::strtol(action->argv[4], nullptr, 10));
  double xmin = Atod(action->argv[2]), xmax = Atod(action->argv[3]);
  double ymin = Atod(action->argv[5]), ymax = Atod(action->argv[6]);
  c->I_tab = create_interpol2d(xdivs, ydivs, xmin, xmax, ymin, ymax);
  c->G_tab = create_interpol2d(xdivs, ydivs, xmin, xmax, ymin, ymax);
  // Marked only when both exist, because Update and the setup commands take the flag to cover the
  // pair.
  if (c->I_tab && c->G_tab) c->alloced = 2;
  return 0;
}

// The shared front end of setupghk and setupNaCa: options, the element, its
// index and its tables. Null when the command must stop.
tab_current_type* getsetuptabcurr(int argc, char** argv, int* xdivs, int* ydivs) {
  *xdivs = 300;
  *ydivs = 300;
  // With the default 300 divisions, this x range gives steps of 0.15 / 300 = 0.0005.
  double xmin = -0.1, xmax = 0.05, ymin = 0.0, ymax = 0.01;
  int status;
  // During the loop optargv holds one option's values; once it ends, the positional arguments are
  // read from the same array, the element path at 1 and the numbers from 2 on.
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-xsize")) *xdivs = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
    else if (!std::strcmp(Q_optopt, "-ysize")) *ydivs = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
    else if (!std::strcmp(Q_optopt, "-xrange")) xmin = Atod(optargv[1]), xmax = Atod(optargv[2]);
    else if (!std::strcmp(Q_optopt, "-yrange")) ymin = Atod(optargv[1]), ymax = Atod(optargv[2]);
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return nullptr;
  }
  const char* path = optargv[1];
  Element* e = GetElement(path);
  if (!e) {
    ReportError(" element '%s' not found\n", path);
    return nullptr;
  }
  object_type* base = BaseObject(e);
  // The type must be settled before the cast below, which does no checking itself.
  if (!base || !base->name || std::strcmp(base->name, "tabcurrent") != 0) {
    ReportError(" element '%s' is not a tabcurrent!\n", path);
    return nullptr;
  }
  tab_current_type* c = static_cast<tab_current_type*>(e);
  // The setup commands can fill only tables over voltage, or over voltage and one concentration.
  if (c->Gindex != VOLT_INDEX && c->Gindex != VOLT_C1_INDEX) {
    ReportError(" Gindex should be VOLT_INDEX or VOLT_C1_INDEX in %s.\n", Pathname(c));
    return nullptr;
  }
  // Since xdivs starts at 300, a VOLT_INDEX element needs an explicit -xsize 0. Voltage then runs
  // along y, so -yrange sets its range.
  if (c->Gindex == VOLT_INDEX && *xdivs > 0) {
    ReportError(" xdivs should be 0 if Gindex is VOLT_INDEX in %s.\n", Pathname(c));
    return nullptr;
  }
  if (c->alloced) {
    std::printf(" using existing I_tab and G_tab in %s.\n", Pathname(c));
    // The geometry of existing tables replaces whatever the options asked for. Either table will
    // do as the source, and one that is missing is then made to the same size.
    const interpol2d_struct* t = c->I_tab ? c->I_tab : c->G_tab;
    if (t) {
      *xdivs = t->xdivs;
      xmin = t->xmin;
      xmax = t->xmax;
      *ydivs = t->ydivs;
      ymin = t->ymin;
      ymax = t->ymax;
    }
  }
  if (!c->I_tab) c->I_tab = create_interpol2d(*xdivs, *ydivs, xmin, xmax, ymin, ymax);
  if (!c->G_tab) c->G_tab = create_interpol2d(*xdivs, *ydivs, xmin, xmax, ymin, ymax);
  if (!c->I_tab || !c->G_tab) return nullptr;
  c->alloced = 2;
  return c;
}

// Visits every entry of the tables with its voltage and the two
// concentrations: along y at the constants when xdivs is 0; with rows of
// voltage and columns of the concentration that was not given above 0.
template <class F>
void ForEachEntry(tab_current_type* c, double cin, double cout, F f) {
  // The geometry comes from I_tab alone, yet the callers write G_tab at the same indices, so both
  // tables must have the same size.
  const interpol2d_struct* t = c->I_tab;
  if (t->xdivs == 0) {
    // The bound is inclusive because n divisions have n + 1 entries.
    for (int j = 0; j <= t->ydivs; ++j) f(0, j, t->ymin + j * t->dy, cin, cout);
  } else if (t->xdivs > 0) {
    for (int i = 0; i <= t->xdivs; ++i)
      for (int j = 0; j <= t->ydivs; ++j) {
        // With xmin = -0.1 and dx = 0.0005, row 200 lies at V = 0.
        double V = t->xmin + i * t->dx, y = t->ymin + j * t->dy;
        // A cin above 0 is the constant, leaving y as the outside concentration; otherwise cout is
        // the constant and y the inside one.
        if (cin > 0) f(i, j, V, cin, y);
        else f(i, j, V, y, cout);
      }
  }
}

// An argument left off the end reads as 0, which the setup commands treat as a concentration not
// given.
inline double Number(int i) { return i < optargc ? Atof(optargv[i]) : 0.0f; }

}  // namespace

// IndexInputs turns the index into the pair of table coordinates, choosing among V, C1 and C2. An
// index it rejects prints a notice and yields 0, so the lookup never runs with x and y unset.
double interpF(short index, interpol2d_struct* table, double V, double C1, double C2) {
  double x, y;
  if (!IndexInputs(index, V, C1, C2, &x, &y)) {
    std::printf("interpF: falling off switch, returning 0.0\n");
    return 0.0;
  }
  return Tab2DInterp(table, x, y);
}

int TabCurrent(Element* element, Action* action) {
  tab_current_type* c = static_cast<tab_current_type*>(element);
  if (debug > 1) ActionHeader("tabcurrent", element, action);
  switch (action->type) {
    case RESET:
    case PROCESS:
      Update(c);
      return 0;
    case CHECK:
      Check(c);
      return 0;
    case TABCREATE:
      return TabCreate(c, action);
    case SHOW:
      if (ShowInterpol(action, "G_tab", c->G_tab, 2, 20)) return 1;
      if (ShowInterpol(action, "I_tab", c->I_tab, 2, 20)) return 1;
      return 0;
    default:
      return 0;
  }
}

// Fills both tables from the constant-field current for an ion of charge z. The tables hold values
// per unit of Gbar, which Update applies later, and G is the exact negative derivative of I, so
// the Ek derived from the pair is the tangent's zero crossing.
void SetupGHK(int argc, char** argv) {
  initopt(argc, argv,
          "tabcurrent-element charge Celcius [Cin,0] [Cout,0] -xsize n -xrange min max -ysize n -yrange min max");
  int xdivs, ydivs;
  tab_current_type* c = getsetuptabcurr(argc, argv, &xdivs, &ydivs);
  if (!c) return;
  float z = static_cast<float>(Number(2));
  float celsius = static_cast<float>(Number(3));
  double cin = static_cast<float>(Number(4)), cout = static_cast<float>(Number(5));
  // Tested after the tables exist, because the rule depends on the size really in use. A table
  // over voltage alone may have both concentrations fixed; one with rows of voltage needs one left
  // free for its columns.
  if ((cin == 0 && cout == 0) || (c->I_tab->xdivs > 0 && cin > 0 && cout > 0)) {
    ReportError(" either Cin or Cout should be a constant larger than zero.\n");
    return;
  }
  const float T = celsius + 273.15f;
  const double K = z * kFaraday;
  // Makes voltage dimensionless: for z = 1 at 20 degrees u is about 39.6 per volt, so 0.025 V
  // gives v of about 0.99.
  const double u = K / (kGas * T);
  ForEachEntry(c, cin, cout, [&](int i, int j, double V, double Ci, double Co) {
    double v = u * V;
    double A = std::exp(-v);
    double E = K * (Ci - Co * A);
    double I, G;
    // At v = 0 the general form is 0 / 0. Here 1 - A is replaced by its expansion v (1 - v / 2),
    // whose v cancels, and G by its limit, K u times the mean concentration.
    if (std::fabs(v) < 1e-6) {
      G = 0.5 * (Ci + Co) * K * u;
      I = -E / (1 - 0.5 * v);
    } else {
      I = -E * v / (1 - A);
      G = u * (E / (1 - A) - K * u * (Ci - Co) * V * A / ((1 - A) * (1 - A)));
    }
    c->G_tab->table[i][j] = G;
    c->I_tab->table[i][j] = I;
  });
}

// Fills the tables with the difference of two exchange terms, each a calcium concentration times
// the cubed sodium concentration of the opposite side. The options, element checks and choice of
// the constant concentration work as in SetupGHK.
void SetupNaCa(int argc, char** argv) {
  initopt(argc, argv,
          "tabcurrent-element gamma Celcius [Cain,0] [Caout,0] Nain Naout -xsize n -xrange min max -ysize n -yrange "
          "min max");
  int xdivs, ydivs;
  tab_current_type* c = getsetuptabcurr(argc, argv, &xdivs, &ydivs);
  if (!c) return;
  double gamma = static_cast<float>(Number(2));
  float celsius = static_cast<float>(Number(3));
  double cain = static_cast<float>(Number(4)), caout = static_cast<float>(Number(5));
  float nain = static_cast<float>(Number(6)), naout = static_cast<float>(Number(7));
  if (gamma < 0) {
    ReportError(" gamma should be a positive value.\n");
    return;
  }
  if ((cain == 0 && caout == 0) || (c->I_tab->xdivs > 0 && cain > 0 && caout > 0)) {
    ReportError(" either Cin or Cout should be a constant larger than zero.\n");
    return;
  }
  if (nain < 0 || naout < 0) {
    ReportError(" Nain and Naout should be positive values.\n");
    return;
  }
  const float T = celsius + 273.15f;
  const double b = kFaraday / (kGas * T);
  // Widening the first factor makes the whole product run in double instead of float.
  const double nain3 = static_cast<double>(nain) * nain * nain, naout3 = static_cast<double>(naout) * naout * naout;
  ForEachEntry(c, cain, caout, [&](int i, int j, double V, double Ci, double Co) {
    double x = b * V;
    // The exponents differ by exactly x, so gamma divides the voltage dependence between the two
    // terms without moving the voltage at which they balance.
    double e1 = std::exp(gamma * x), e2 = std::exp((gamma - 1) * x);
    c->I_tab->table[i][j] = Ci * naout3 * e2 - Co * nain3 * e1;
    c->G_tab->table[i][j] = b * (gamma * Co * nain3 * e1 - (gamma - 1) * Ci * naout3 * e2);
  });
}
