// Gate-table commands: tabulating rate equations into a gate's tables
// (setupalpha, setuptau, setupgate), converting tables filled by other
// means (tweakalpha, tweaktau), rescaling a gate's rate functions
// (scaletabchan) and giving an element private tables (duplicatetable).
//
// Every rate is y(V) = (P1 + P2 V)/(P3 + exp((V + P4)/P5)). A tabchannel
// gate holds A = alpha and B = alpha + beta; a tabgate holds alpha, beta.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "sys/getopt.h"
#include "tables/olf/olf.h"
#include "tables/olf/olf_internal.h"

namespace {

// The element kinds these commands tell apart; elements of other objects fall under OTHER, which
// the commands refuse or leave alone.
enum class Kind { OTHER, CHANNEL, GATE, TABLE };

// The kind follows the name of the element's base object. A null element, or a base without a
// name, compares as the empty string and comes out as OTHER.
Kind KindOf(Element* e) {
  object_type* base = e ? BaseObject(e) : nullptr;
  const char* name = base && base->name ? base->name : "";
  if (!std::strcmp(name, "tabchannel")) return Kind::CHANNEL;
  if (!std::strcmp(name, "tabgate")) return Kind::GATE;
  if (!std::strcmp(name, "table")) return Kind::TABLE;
  return Kind::OTHER;
}

// The table pair of a gate element and its allocated flags.
struct Pair {
  // a and b are the addresses of the element's own table pointers, not the tables, so a command
  // can put a new table into the element through them.
  Kind kind = Kind::OTHER;
  interpol_struct** a = nullptr;
  interpol_struct** b = nullptr;
  short* fa = nullptr;
  short* fb = nullptr;
};

// False after the gate message for a tabchannel gate other than X, Y, Z.
bool FindPair(Element* e, const char* gate, const char* cmd, Pair* p) {
  // True does not mean that a pair was found: a table element or one of another object also
  // returns true, with a and b still null. Callers must test p->kind before they follow the
  // pointers.
  p->kind = KindOf(e);
  if (p->kind == Kind::CHANNEL) {
    short* alloced;
    if (!TabChannelGate(static_cast<tab_channel_type*>(e), gate, &p->a, &p->b, &alloced)) {
      std::printf("Gate type %s not known in %s \n", gate, cmd);
      return false;
    }
    // A tabchannel gate has one allocated flag for its two tables, so both flag pointers lead to
    // it. A tabgate has a flag for each table.
    p->fa = p->fb = alloced;
  } else if (p->kind == Kind::GATE) {
    tab_gate_type* g = static_cast<tab_gate_type*>(e);
    p->a = &g->alpha;
    p->b = &g->beta;
    p->fa = &g->alpha_alloced;
    p->fb = &g->beta_alloced;
  }
  return true;
}

// Reads the options and leaves the positional arguments in optargv for the caller. Values without
// an option on the command line keep what the caller put in them beforehand.
bool Parse(int argc, char** argv, const char* usage, int* size, double* xmin, double* xmax, bool* noalloc,
           std::string* size_text) {
  initopt(argc, argv, usage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-size")) {
      if (size_text) *size_text = optargv[1];
      // Sizes below -1 or above 100000000 become -1 before the narrowing to int, so 200000000
      // turns into -1 and not into a number the cast would have mangled. The caller refuses
      // negative sizes and prints the typed text.
      long n = std::strtol(optargv[1], nullptr, 10);
      *size = n < -1 ? -1 : (n > 100000000 ? -1 : static_cast<int>(n));
    } else if (!std::strcmp(Q_optopt, "-range")) {
      *xmin = Atod(optargv[1]);
      *xmax = Atod(optargv[2]);
    } else if (!std::strcmp(Q_optopt, "-noalloc")) {
      if (noalloc) *noalloc = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return false;
  }
  return true;
}

// One rate at V. Where the denominator vanishes the entry before is taken
// (`prev`), and at the first entry, which has none, the limit of the
// expression, -P2 P5/P3 (the numerator vanishing with it).
double Rate(const double* p, double V, int i, double prev) {
  // p[4] divides inside the exponent, so a value this close to zero gives a rate of zero instead
  // of a division that blows up.
  if (std::fabs(p[4]) < 1e-6) return 0.0;
  double d = p[2] + std::exp((V + p[3]) / p[4]);
  // Example with p = -5, -100, -1, 0.05, -0.01: at V = -0.05 the numerator is -5 + 5 = 0 and the
  // denominator -1 + exp(0) = 0. At the first entry the limit is -(-100)(-0.01)/(-1) = 1; at later
  // entries the neighbour's value stands in.
  if (std::fabs(d) < 1e-6) {
    if (i > 0) return prev;
    // With p[2] zero the denominator is a bare exponential that has become tiny, and the limit
    // formula would divide by zero, so the rate is set to 0.
    return p[2] != 0.0 ? -p[1] * p[4] / p[2] : 0.0;
  }
  return (p[0] + p[1] * V) / d;
}

enum class Form { ALPHA, TAU };

// Tabulates the two rates over the range into fresh tables, converts them to what the gate kind
// stores, and then installs them. For ALPHA the two parameter sets give alpha and beta, for TAU
// they give tau and minf.
void SetupGeneric(int argc, char** argv, Form form) {
  static const char* kUsage = "channel-element gate AA AB AC AD AF BA BB BC BD BF -size n -range min max";
  int size = 3000;
  double xmin = -0.1, xmax = 0.05;
  std::string size_text = "3000";
  if (!Parse(argc, argv, kUsage, &size, &xmin, &xmax, nullptr, &size_text)) return;
  const char* cmd = argv[0];
  std::string path = optargv[1], gate = optargv[2];
  double P[10];
  // The first five numbers belong to the first rate and the last five to the second, which is why
  // the second call of Rate gets P + 5.
  for (int i = 0; i < 10; ++i) P[i] = Atod(optargv[3 + i]);
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  Pair pair;
  if (!FindPair(e, gate.c_str(), cmd, &pair)) return;
  // FindPair lets table elements and other objects through with null pointers, so they have to be
  // stopped here, before pair.a is used.
  if (pair.kind != Kind::CHANNEL && pair.kind != Kind::GATE) {
    std::printf("Error: Element %s should be a tabgate or tabchannel\n", path.c_str());
    return;
  }
  // Both tables are made before the element is touched. If one cannot be made, the other is
  // released and the element keeps its old tables.
  interpol_struct* ta = size < 0 ? nullptr : create_interpol(size, xmin, xmax);
  interpol_struct* tb = size < 0 ? nullptr : create_interpol(size, xmin, xmax);
  if (!ta || !tb) {
    InterpolFreeIfUnused(ta);
    InterpolFreeIfUnused(tb);
    // The size as typed: one out of range is no number of divisions.
    std::printf("%s: %s divisions for a table is invalid\n", cmd, size_text.c_str());
    return;
  }
  const bool channel = pair.kind == Kind::CHANNEL;
  double* A = ta->table;
  double* B = tb->table;
  // A table of size divisions has size + 1 entries, with V = xmin at entry 0 and V = xmax at entry
  // size. The defaults give a step of 0.15/3000 = 0.00005.
  double dx = (xmax - xmin) / size;
  double V = xmin;
  // The fallback in Rate needs the previous beta by itself. B[i - 1] would not do, since for a
  // tabchannel it already contains alpha, which would then be added twice.
  double first_prev = 0.0, second_prev = 0.0;  // the rates themselves, before any conversion
  for (int i = 0; i <= size; ++i, V += dx) {
    double first = Rate(P, V, i, first_prev);
    double second = Rate(P + 5, V, i, second_prev);
    first_prev = first;
    second_prev = second;
    A[i] = first;
    // The sum is formed here for the ALPHA form of a tabchannel. In the TAU form B holds minf for
    // now, whatever the gate kind, and the loop below converts it.
    B[i] = form == Form::ALPHA && channel ? second + first : second;
  }
  // From tau and minf follow alpha = minf/tau and alpha + beta = 1/tau. With tau = 0.002 and minf
  // = 0.25, A becomes 125 and B becomes 500 for a tabchannel, or 500 - 125 = 375 for a tabgate.
  // Both inputs are copied out first because the results overwrite them.
  if (form == Form::TAU) {
    for (int i = 0; i <= size; ++i) {
      double tau = A[i], minf = B[i];
      // An entry whose tau is this near zero gets zero in both tables, as its rates would be
      // unbounded.
      if (std::fabs(tau) < 1e-6) {
        A[i] = B[i] = 0.0;
      } else {
        A[i] = minf / tau;
        B[i] = channel ? 1.0 / tau : 1.0 / tau - minf / tau;
      }
    }
  }
  // The tables go into the element once they are completely filled, and the flags then mark them
  // as allocated.
  InterpolAssign(pair.a, ta);
  InterpolAssign(pair.b, tb);
  *pair.fa = 1;
  *pair.fb = 1;
}

// Both tables of a pair, of one size; false after the message.
bool UsablePair(Element* e, const char* gate, const char* cmd, const std::string& path, Pair* pair) {
  // Used by the commands that change existing tables. They walk both tables with one index, so the
  // pair has to be present and of equal size.
  if (!FindPair(e, gate, cmd, pair)) return false;
  // The kind test must stay first: for other kinds pair->a and pair->b are null, and the later
  // tests dereference them.
  if ((pair->kind != Kind::CHANNEL && pair->kind != Kind::GATE) || !*pair->a || !*pair->b || !(*pair->a)->table ||
      !(*pair->b)->table) {
    std::printf("Error: Element %s should be a tabgate or tabchannel\n", path.c_str());
    return false;
  }
  if ((*pair->a)->xdivs != (*pair->b)->xdivs) {
    std::printf("%s: Error: the two tables of %s differ in size (%d, %d)\n", cmd, path.c_str(), (*pair->a)->xdivs,
                (*pair->b)->xdivs);
    return false;
  }
  return true;
}

// Converts in place, reading the tables as alpha and beta or as tau and minf. Nothing records that
// the conversion was done, so a second run converts again: after two tweakalpha runs, B of a
// tabchannel holds beta + 2 alpha.
void tweak_tab_values(int argc, char** argv, Form form) {
  static const char* kUsage = "channel-element table";
  if (!parse_plain(argc, argv, kUsage)) return;
  const char* cmd = argv[0];
  std::string path = optargv[1], gate = optargv[2];
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  Pair pair;
  if (!UsablePair(e, gate.c_str(), cmd, path, &pair)) return;
  const bool channel = pair.kind == Kind::CHANNEL;
  double* A = (*pair.a)->table;
  double* B = (*pair.b)->table;
  const int n = (*pair.a)->xdivs;
  for (int i = 0; i <= n; ++i) {
    if (form == Form::ALPHA) {
      // A tabgate stores alpha and beta as they are, so in the ALPHA form its tables stay
      // unchanged.
      if (channel) B[i] += A[i];
      continue;
    }
    float tau = static_cast<float>(A[i]);
    float minf = static_cast<float>(B[i]);
    // A tiny tau is moved out to 1e-6 with its sign kept, so the ratio A/B of a tabchannel still
    // gives minf. With tau = 0 and minf = 0.5, A becomes about 500000 and B about 1000000.
    // SetupGeneric sets such entries to zero instead.
    if (std::fabs(tau) < 1e-6f) tau = tau < 0.0f ? -1e-6f : 1e-6f;
    float a = minf / tau;
    A[i] = a;
    B[i] = channel ? 1.0 / static_cast<double>(tau) : 1.0 / static_cast<double>(tau) - a;
  }
}

}  // namespace

// The four commands differ in the form they pass: SetupGeneric builds new tables, tweak_tab_values
// works on those the gate already has.
void SetupAlpha(int argc, char** argv) { SetupGeneric(argc, argv, Form::ALPHA); }
void SetupTau(int argc, char** argv) { SetupGeneric(argc, argv, Form::TAU); }
void TweakAlpha(int argc, char** argv) { tweak_tab_values(argc, argv, Form::ALPHA); }
void TweakTau(int argc, char** argv) { tweak_tab_values(argc, argv, Form::TAU); }

// Fills a single table from one rate equation, either a new one or, with -noalloc, the one already
// in place. It has its own option loop because size and range are checked as they are read, with
// messages of their own.
void SetupGate(int argc, char** argv) {
  static const char* kUsage = "channel-element table A B C D F -size n -range min max -noalloc";
  int size = 3000;
  double xmin = -0.1, xmax = 0.05;
  bool noalloc = false;
  std::string size_text = "3000";
  initopt(argc, argv, kUsage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-size")) {
      size_text = optargv[1];
      long n = std::strtol(optargv[1], nullptr, 10);
      // The clamp comes before the cast to int. An oversized number becomes -1 and is then refused
      // by the minimum of 10 just below, with the typed text in the message.
      size = n > 100000000 ? -1 : static_cast<int>(n < -1 ? -1 : n);
      if (size < 10) {
        std::printf("Error : table %s should have at least 10 elements\n", size_text.c_str());
        return;
      }
    } else if (!std::strcmp(Q_optopt, "-range")) {
      xmin = Atod(optargv[1]);
      xmax = Atod(optargv[2]);
      if (xmin >= xmax) {
        std::printf("Error : xmin=%f should be less than xmax=%f\n", xmin, xmax);
        return;
      }
    } else if (!std::strcmp(Q_optopt, "-noalloc")) {
      noalloc = true;
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  std::string path = optargv[1], which = optargv[2];
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  float P[5];
  for (int i = 0; i < 5; ++i) P[i] = Atof(optargv[3 + i]);
  if (xmin >= xmax) {
    std::printf("Error : xmin=%f should be less than xmax=%f\n", xmin, xmax);
    return;
  }
  // Stays null for elements without a table this command can fill, which leads to the "Table not
  // found" message below.
  interpol_struct** target = nullptr;
  short* alloced = nullptr;
  switch (KindOf(e)) {
    case Kind::GATE: {
      tab_gate_type* g = static_cast<tab_gate_type*>(e);
      // The first letter of the table name decides, so "alpha" and "a" choose the same table.
      if (which[0] == 'a') {
        target = &g->alpha;
        alloced = &g->alpha_alloced;
      } else if (which[0] == 'b') {
        target = &g->beta;
        alloced = &g->beta_alloced;
      } else {
        std::printf("Error : table name invalid for tab_gates\n");
        return;
      }
      break;
    }
    // B of a tabchannel contains alpha as well as beta, so filling one table alone would leave the
    // pair inconsistent.
    case Kind::CHANNEL:
      std::printf("Error : Must set both A and B tables together\n");
      return;
    // A table element has a single table, so the table name on the command line is not looked at.
    case Kind::TABLE: {
      table_type* t = static_cast<table_type*>(e);
      target = &t->table;
      alloced = &t->alloced;
      break;
    }
    default:
      break;
  }
  // With -noalloc the existing table is refilled at its own number of divisions and -size plays no
  // part. Otherwise t is replaced by a new table on the next line.
  interpol_struct* t = target ? *target : nullptr;
  if (target && !noalloc) t = create_interpol(size, xmin, xmax);
  // One test covers an unsuitable element, a missing table under -noalloc and a table that could
  // not be made.
  if (!t || !t->table) {
    std::printf("Table not found, type is not handled yet\n");
    return;
  }
  if (!noalloc) {
    InterpolAssign(target, t);
    *alloced = 1;
  }
  // Entry i belongs to x = min + i dx, as lookups read it.
  const int n = t->xdivs;
  const float dx = static_cast<float>((xmax - xmin) / n);
  float V = static_cast<float>(xmin);
  float prev = 0.0f;
  for (int i = 0; i <= n; ++i, V += dx) {
    float y;
    // From here the entry follows the same rules as in Rate, but in float arithmetic: zero for a
    // tiny P[4], then the previous entry or the limit where the denominator vanishes.
    if (std::fabs(P[4]) < 1e-6f) {
      y = 0.0f;
    } else {
      float u = (V + P[3]) / P[4];
      float d = static_cast<float>(P[2] + std::exp(static_cast<double>(u)));
      if (std::fabs(d) < 1e-6f)
        y = i > 0 ? prev : (P[2] != 0.0f ? -P[1] * P[4] / P[2] : 0.0f);
      else
        y = (P[0] + P[1] * V) / d;
    }
    t->table[i] = y;
    prev = y;
  }
}

// ---- private copies and rescaling -------------------------------------------------------------

namespace {

// Replaces the element's tables with copies, so that later changes do not reach other elements
// using the same ones. The addresses of the pointers are passed because the pointers themselves
// have to change.
void Duplicate(Element* e, const char* gate) {
  switch (KindOf(e)) {
    case Kind::TABLE:
      one_tab_dup_func(&static_cast<table_type*>(e)->table);
      break;
    case Kind::GATE: {
      tab_gate_type* g = static_cast<tab_gate_type*>(e);
      tab_dup_func(&g->alpha, &g->beta);
      break;
    }
    case Kind::CHANNEL: {
      interpol_struct **a, **b;
      short* alloced;
      // An unknown gate name copies nothing. ScaleTabchan still reports it, through UsablePair,
      // which looks the gate up again.
      if (TabChannelGate(static_cast<tab_channel_type*>(e), gate, &a, &b, &alloced)) tab_dup_func(a, b);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// The second argument is required for table elements too, although Duplicate uses it just for a
// tabchannel.
void DuplicateTable(int argc, char** argv) {
  if (!parse_plain(argc, argv, "channel-element table")) return;
  std::string path = optargv[1], gate = optargv[2];
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  Duplicate(e, gate.c_str());
}

// Rescales one quantity of the gate, chosen by the mode, as new(V) = sy old(V/sx - ox) + oy, and
// rebuilds both tables so that its partner quantity stays the same: beta with alpha, tau with
// minf, and the reverse.
void ScaleTabchan(int argc, char** argv) {
  initopt(argc, argv, "channel-element gate mode sx sy ox oy -duplicate");
  int status;
  bool duplicate = false;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION)
    if (!std::strcmp(Q_optopt, "-duplicate")) duplicate = true;
  if (status < 0) {
    printoptusage(argc, argv);
    std::printf("\nValid modes : a[lpha] b[eta] t[au] m[inf]\n");
    return;
  }
  const char* cmd = argv[0];
  std::string path = optargv[1], gate = optargv[2], mode = optargv[3];
  float sx = Atof(optargv[4]), sy = Atof(optargv[5]), ox = Atof(optargv[6]), oy = Atof(optargv[7]);
  Element* e = GetElement(path.c_str());
  if (!e) {
    std::printf("Element '%s' not found\n", path.c_str());
    return;
  }
  // Copying has to come before the table pointers are read, or ta and tb would be the shared
  // tables and the rescaling would change them for their other users.
  if (duplicate) Duplicate(e, gate.c_str());
  Pair pair;
  if (!UsablePair(e, gate.c_str(), cmd, path, &pair)) return;
  if (sx <= 0.0f) {
    std::printf("%s: Error: sx must be > 0\n", cmd);
    return;
  }
  interpol_struct* ta = *pair.a;
  interpol_struct* tb = *pair.b;
  const int n = ta->xdivs;
  // The step and the shift below divide by n and by dx, so a table with a single entry cannot be
  // rescaled.
  if (n < 1) {
    std::printf("%s: Error: the tables of %s have no divisions\n", cmd, path.c_str());
    return;
  }
  double* A = ta->table;
  double* B = tb->table;
  const double x0 = ta->xmin;
  const float dx = static_cast<float>((ta->xmax - ta->xmin) / n);
  const bool gate_form = pair.kind == Kind::GATE;
  // The modes are written for B = alpha + beta, so a tabgate is brought to that form first and
  // taken back by the last loop. A return added between the two would leave its beta table holding
  // the sum.
  if (gate_form)
    for (int i = 0; i <= n; ++i) B[i] += A[i];
  // Results are collected apart from the tables because entry i reads entry j, which may lie on
  // either side of it. Writing in place would feed rescaled values back into the calculation.
  std::vector<float> newA(static_cast<size_t>(n) + 2), newB(static_cast<size_t>(n) + 2);
  const char m = mode.empty() ? 0 : mode[0];
  // Turns V/sx - ox into table positions: entry i reads position i/sx + shift. With x0 = -0.1, dx
  // = 0.001, sx = 1 and ox = 0.01 the shift is about -10, so entry 50 (V = -0.05) reads entry 40
  // (V = -0.06) and the curve moves up the axis by 0.01.
  const double shift = ((1.0 - sx) * x0 / sx - ox) / dx;
  for (int i = 0; i <= n; ++i) {
    float stretched = static_cast<float>(i) / sx;
    double pos = std::trunc(stretched + shift);
    // Positions beyond the table take the end entry. The negated comparison also sends a NaN to
    // entry 0, where a plain test for pos <= 0 would let it through to the cast.
    int j = !(pos > 0.0) ? 0 : (pos > n ? n : static_cast<int>(pos));
    float a = static_cast<float>(A[i]), b = static_cast<float>(B[i]);
    switch (m) {
      // Alpha is read at j and rescaled, beta stays that of entry i. B has to be rebuilt because
      // it contains the new alpha.
      case 'a': {
        float alpha = static_cast<float>(sy * A[j] + oy);
        if (alpha < 0.0f) alpha = 0.0f;
        float beta = b - a;
        newA[i] = alpha;
        newB[i] = alpha + beta;
        break;
      }
      // The mirror case: beta is B - A at j, and alpha stays that of entry i.
      case 'b': {
        float beta = sy * static_cast<float>(B[j] - A[j]) + oy;
        if (beta < 0.0f) beta = 0.0f;
        newA[i] = a;
        newB[i] = beta + a;
        break;
      }
      // B is 1/tau, so keeping it keeps tau, and A = minf B gives the new steady state.
      case 'm': {
        float minf = sy * static_cast<float>(A[j] / B[j]) + oy;
        if (minf < 0.0f) minf = 0.0f;
        newA[i] = minf * b;
        newB[i] = b;
        break;
      }
      // Keeps minf of entry i. With A = 125 and B = 500 at both entries, sy = 2 and oy = 0, minf
      // is 0.25 and tau goes from 0.002 to 0.004, so A becomes 62.5 and B 250.
      case 't': {
        float minf = a / b;
        float tau = sy * static_cast<float>(1.0 / B[j]) + oy;
        // A negative tau is raised to a small positive one, as the rates are formed by dividing by
        // it.
        if (tau < 0.0f) tau = 1e-8f;
        newA[i] = minf / tau;
        newB[i] = tau;  // B = 1/tau, formed when written
        break;
      }
      default:
        newA[i] = a;
        newB[i] = b;
        break;
    }
  }
  // A mode with another first letter leaves the tables as they were.
  if (m == 'a' || m == 'b' || m == 'm' || m == 't') {
    for (int i = 0; i <= n; ++i) {
      A[i] = newA[i];
      B[i] = m == 't' ? 1.0 / static_cast<double>(newB[i]) : newB[i];
    }
  }
  if (gate_form)
    for (int i = 0; i <= n; ++i) B[i] -= A[i];
}
