// Trace comparison: shapematch turns the difference between a reference and
// a simulated recording into one match value (smaller is better).
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "tables/olf/olf_struct.h"

// Element records derive from element_type, so offsetof on them is the
// compiler's extension; the layout is plain.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The fields of the lookup-table records read here, pinned to the layout
// this code was written against.
static_assert(offsetof(interpol_struct, xmin) == 0);
static_assert(offsetof(interpol_struct, xmax) == 8);
static_assert(offsetof(interpol_struct, xdivs) == 16);
static_assert(offsetof(interpol_struct, allocated) == 72);
static_assert(offsetof(interpol_struct, table) == 80);
static_assert(offsetof(table_type, table) == sizeof(element_type) + 16);

namespace {

constexpr double kFailed = 1000000.0;

struct Trace {
  std::vector<double> t;
  std::vector<double> v;
};

// A text trace: one "time value" pair a line; lines that do not begin with
// two numbers (headers, plot names) are skipped rather than read as zeros.
bool LoadFile(FILE* f, Trace* trace) {
  std::string line;
  while (ReadWholeLine(f, &line)) {
    double a, b;
    if (std::sscanf(line.c_str(), "%lf %lf", &a, &b) == 2) {
      trace->t.push_back(a);
      trace->v.push_back(b);
    }
  }
  return true;
}

// Samples of a trace, from a table element at the path or else from the file.
bool load_file_or_table2(const char* name, Trace* trace) {
  Element* e = GetElement(name);
  if (e) {
    if (!e->object || !e->object->type || std::strcmp(e->object->type, "table_type") != 0) {
      ParamError("shape_match: load_file_or_table2: element %s is not a table object\n", name);
      return false;
    }
    const interpol_struct* ip = static_cast<const table_type*>(e)->table;
    if (!ip || !ip->allocated || !ip->table) {
      ParamError("shape_match: load_file_or_table2: table on element %s has not been allocated\n", name);
      return false;
    }
    int n = ip->xdivs;
    if (n < 0) return false;
    double step = n > 0 ? (ip->xmax - ip->xmin) / n : 0.0;
    double time = ip->xmin;
    for (int i = 0; i <= n; ++i) {
      trace->t.push_back(time);
      trace->v.push_back(ip->table[i]);
      time += step;
    }
    return true;
  }
  FILE* f = std::fopen(name, "r");
  if (!f) {
    ParamError("shape_match: load_file_or_table2: could not open file or table %s\n", name);
    return false;
  }
  LoadFile(f, trace);
  std::fclose(f);
  return true;
}

void DropBefore(Trace* trace, double start) {
  size_t k = 0;
  while (k < trace->t.size() && trace->t[k] < start) ++k;
  trace->t.erase(trace->t.begin(), trace->t.begin() + static_cast<long>(k));
  trace->v.erase(trace->v.begin(), trace->v.begin() + static_cast<long>(k));
}

bool FastShapeMatch(const Trace& r, const Trace& s, bool absdev, double* value) {
  size_t n = r.t.size();
  if (n != s.t.size()) {
    ParamError("shape_match: number of samples must be the same for reference and test traces!\n"
               "    If this is impossible, use the -alternate option for shape_match.");
    return false;
  }
  if (n == 0) {
    ParamError("shape_match: no samples to compare after the start time!");
    return false;
  }
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    if (std::fabs(r.t[i] - s.t[i]) > 1e-8) {
      ParamError("shape_match: times of reference and test traces are not equal!");
      return false;
    }
    double d = r.v[i] - s.v[i];
    sum += absdev ? std::fabs(d) : d * d;
  }
  *value = absdev ? sum / static_cast<double>(n) : std::sqrt(sum / static_cast<double>(n));
  return true;
}

double est_max2(const std::vector<double>& v) {
  if (v.empty()) return 0.0;
  double m = v[0];
  for (double x : v) m = std::fmax(m, x);
  return m;
}

double est_min2(const std::vector<double>& v) {
  if (v.empty()) return 0.0;
  double m = v[0];
  for (double x : v) m = std::fmin(m, x);
  return m;
}

struct Segment {
  int start = 0, end = 0;
  double tstart = 0.0, tend = 0.0;
};

std::vector<Segment> Segments(const Trace& tr, double cut) {
  const std::vector<double>& v = tr.v;
  int n = static_cast<int>(v.size());
  std::vector<Segment> segs(1);
  if (n > 0) segs[0].tstart = tr.t[0];
  for (int i = 2; i <= n - 2; ++i) {
    if (v[i - 2] < cut && v[i - 1] <= cut && v[i] > cut && v[i + 1] > cut) {
      segs.back().end = i - 1;
      segs.back().tend = tr.t[i - 1];
      segs.emplace_back();
    }
    if (v[i - 2] > cut && v[i - 1] >= cut && v[i] < cut && v[i + 1] < cut) {
      segs.back().start = i;
      segs.back().tstart = tr.t[i];
    }
  }
  if (n > 0) {
    segs.back().end = n - 1;
    segs.back().tend = tr.t[n - 1];
  }
  return segs;
}

// Linear interpolation (or extrapolation past the ends) of the trace at time
// x, advancing the caller's index; never reads past the last sample.
double Interpolate(const Trace& tr, size_t* k, double x) {
  size_t n = tr.t.size();
  if (n == 1) return tr.v[0];
  while (*k < n - 1 && x > tr.t[*k]) ++*k;
  size_t hi = *k < 1 ? 1 : *k, lo = hi - 1;
  double span = tr.t[hi] - tr.t[lo];
  if (span == 0.0) return tr.v[hi];
  return tr.v[lo] + (x - tr.t[lo]) * (tr.v[hi] - tr.v[lo]) / span;
}

bool ShapeMatch(const Trace& r, const Trace& s, double dt, double* value) {
  if (!(dt > 0.0) || !std::isfinite(dt)) {
    ParamError("shape_match: -stepsize must be > 0 for -alternate!");
    return false;
  }
  if (r.t.empty() || s.t.empty()) {
    ParamError("shape_match: no samples to compare after the start time!");
    return false;
  }
  double cut = r.v.size() == 1 ? r.v[0] : (5.0 * est_min2(r.v) + est_max2(r.v)) / 6.0;
  std::vector<Segment> a = Segments(r, cut), b = Segments(s, cut);
  size_t pairs = std::min(a.size(), b.size());
  double t = 0.0, sum = 0.0;
  long count = 0;
  size_t kr = 1, ks = 1;
  for (size_t p = 0; p < pairs; ++p) {
    double la = a[p].tend - a[p].tstart;
    if (!(la > 0.0)) {
      ParamError("shape_match: reference segment %zu has no duration!\n", p);
      return false;
    }
    double stretch = (b[p].tend - b[p].tstart) / la;
    if ((a[p].tend - t) / dt > 1e9) {
      ParamError("shape_match: too many steps of %g to compare!\n", dt);
      return false;
    }
    while (t < a[p].tend) {
      double yr = Interpolate(r, &kr, t);
      double ts = (t - a[p].tstart) * stretch + b[p].tstart;
      double ys = Interpolate(s, &ks, ts);
      sum += (yr - ys) * (yr - ys);
      ++count;
      t += dt;
    }
  }
  if (count == 0) {
    ParamError("shape_match: no points to compare!");
    return false;
  }
  *value = std::sqrt(sum / static_cast<double>(count));
  return true;
}

}  // namespace

double do_shapematch(int argc, char** argv) {
  double start = 0.0, dt = 0.0001;
  bool absdev = false, alternate = false;
  initopt(argc, argv, "reference-file simulation-file -start start-time -stepsize dt -absdev -alternate");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-start")) {
      start = Atod(optargv[1]);
      if (start < 0.0) {
        ParamError("shape_match: start time = %s is too small\n", optargv[1]);
        return kFailed;
      }
    } else if (!std::strcmp(Q_optopt, "-stepsize")) {
      dt = Atod(optargv[1]);
    } else if (!std::strcmp(Q_optopt, "-absdev")) {
      absdev = true;
    } else if (!std::strcmp(Q_optopt, "-alternate")) {
      alternate = true;
    }
  }
  if (status != OPT_DONE || optargc < 3) {
    printoptusage(argc, argv);
    return kFailed;
  }
  if (absdev && alternate) {
    ParamError("shape_match: -absdev and -alternate options are mutually exclusive!");
    return kFailed;
  }
  std::string ref = optargv[1], sim = optargv[2];
  Trace r, s;
  if (!load_file_or_table2(ref.c_str(), &r) || r.t.empty()) return kFailed;
  if (!load_file_or_table2(sim.c_str(), &s) || s.t.empty()) return kFailed;
  DropBefore(&r, start);
  DropBefore(&s, start);
  double value = 0.0;
  bool ok = alternate ? ShapeMatch(r, s, dt, &value) : FastShapeMatch(r, s, absdev, &value);
  return ok ? value : kFailed;
}
