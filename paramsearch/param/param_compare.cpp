// Trace comparison: shapematch turns the difference between a reference and
// a simulated recording into one match value (smaller is better).
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <algorithm>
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

// Returned when no comparison could be made. A search that minimises the match sees it as a very
// poor result rather than as an error.
constexpr double kFailed = 1000000.0;

// The two vectors run in parallel: t[i] is the time of v[i], so whatever adds or removes a sample
// must do it in both.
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
  // An element wins over a file of the same name, and one of the wrong type is an error, with no
  // fallback to the file.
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
    // The table has xdivs + 1 points, both ends included: xmin 0, xmax 1 and xdivs 4 give a step
    // of 0.25 and five samples. With xdivs 0 there is one sample at xmin, and the division is
    // avoided.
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

// Samples exactly at start are kept. The scan stops at the first time not below start, so the
// times must be ascending. A trace that ends sooner becomes empty, which both comparisons reject.
void DropBefore(Trace* trace, double start) {
  size_t k = 0;
  while (k < trace->t.size() && trace->t[k] < start) ++k;
  trace->t.erase(trace->t.begin(), trace->t.begin() + static_cast<long>(k));
  trace->v.erase(trace->v.begin(), trace->v.begin() + static_cast<long>(k));
}

// Pairs the samples by index, without interpolation, and gives the root mean square difference, or
// the mean absolute one with absdev. Differences of 3 and 4 give about 3.54 and 3.5.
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
    // Since pairing is by index, the times have to agree; the tolerance is absolute and only
    // absorbs rounding.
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

// An empty vector gives 0. fmax passes over a NaN when the other operand is a number, so a single
// bad sample does not take over the result.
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

// Both ends are inclusive: start and end are sample indices, tstart and tend their times.
// ShapeMatch works with the times only.
struct Segment {
  int start = 0, end = 0;
  double tstart = 0.0, tend = 0.0;
};

// Cuts a trace into the stretches between spikes: one ends just before the trace rises through
// cut, and the next starts where it has fallen below again. With cut 0, times 0 to 6 and values -1
// -1 1 1 -1 -1 -1, the segments run from 0 to 1 and from 4 to 6.
std::vector<Segment> Segments(const Trace& tr, double cut) {
  const std::vector<double>& v = tr.v;
  int n = static_cast<int>(v.size());
  std::vector<Segment> segs(1);
  if (n > 0) segs[0].tstart = tr.t[0];
  // The tests look two samples back and one ahead, which sets these bounds. A trace of fewer than
  // four samples therefore stays one segment.
  for (int i = 2; i <= n - 2; ++i) {
    // Two samples on either side must agree, so a single sample that pokes above the cut does not
    // count as a spike.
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
  // The index never moves back, so an x earlier than the current pair is extrapolated from that
  // pair. For samples 10 at time 0 and 20 at time 1, x = 0.25 gives 12.5.
  size_t n = tr.t.size();
  if (n == 1) return tr.v[0];
  while (*k < n - 1 && x > tr.t[*k]) ++*k;
  // An index of 0 is raised to 1 so that a lower neighbour exists.
  size_t hi = *k < 1 ? 1 : *k, lo = hi - 1;
  double span = tr.t[hi] - tr.t[lo];
  // Two samples at the same time would otherwise cause a division by zero.
  if (span == 0.0) return tr.v[hi];
  return tr.v[lo] + (x - tr.t[lo]) * (tr.v[hi] - tr.v[lo]) / span;
}

// Compares traces whose spikes fall at different times: segments are paired in order, and the
// simulated one is stretched in time to the length of its reference before the values are
// compared. The result is the root mean square over all steps taken.
bool ShapeMatch(const Trace& r, const Trace& s, double dt, double* value) {
  // Written as a negation so that NaN is refused too. The stepping loop below would not end with a
  // step of 0.
  if (!(dt > 0.0) || !std::isfinite(dt)) {
    ParamError("shape_match: -stepsize must be > 0 for -alternate!");
    return false;
  }
  if (r.t.empty() || s.t.empty()) {
    ParamError("shape_match: no samples to compare after the start time!");
    return false;
  }
  // The cut lies one sixth of the way from the reference minimum to its maximum: -60 and 60 give
  // -40. The same level is used on the simulation, so both are split by one rule.
  double cut = r.v.size() == 1 ? r.v[0] : (5.0 * est_min2(r.v) + est_max2(r.v)) / 6.0;
  std::vector<Segment> a = Segments(r, cut), b = Segments(s, cut);
  // Segments without a partner in the other trace are left out of the comparison.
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
    // Simulated time per unit of reference time: a reference segment of 0.01 against a simulated
    // one of 0.02 gives 2. The length la was checked above because it is the divisor.
    double stretch = (b[p].tend - b[p].tstart) / la;
    // Keeps a very small step from turning the loop into an almost endless one.
    if ((a[p].tend - t) / dt > 1e9) {
      ParamError("shape_match: too many steps of %g to compare!\n", dt);
      return false;
    }
    // t is not reset between segments, so the steps run on through the spike. A t before tstart
    // maps to a time before the simulated segment's start by the same stretch.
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

// ---- spike-shape summaries ----

constexpr double kSpikeEnd = -9999.0;  // end marker of a row of spikes

// One block of a summary file: the current of one injection step and the
// spikes kept from it, each row ended by the end marker.
struct SpikeTables {
  int blocks = 0;
  int columns = 0;  // L: the longest block's spike count plus 1, over both files
  std::vector<double> currents;
  std::vector<double> times, widths, heights;  // blocks rows of columns entries
  long total = 0;
  // Rows lie one after another: with 4 columns, row 2 and column 1 is entry 9. The casts come
  // before the product so that it is not computed in int.
  double at(const std::vector<double>& table, int row, int col) const {
    return table[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
  }
  double& at(std::vector<double>& table, int row, int col) {
    return table[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(col)];
  }
  // Counts up to the end marker in the times table. The columns bound keeps the scan inside the
  // row if no marker is met.
  int count(int row) const {
    int k = 0;
    while (k < columns && std::fabs(at(times, row, k) - kSpikeEnd) >= 1e-5) ++k;
    return k;
  }
};

// The numbers after a line's first word, read with %lf; those missing are 0.
void LineValues(const std::string& line, double* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = 0.0;
  std::istringstream in(line);
  std::string word;
  in >> word;
  for (int i = 0; i < n && in >> word; ++i) values[i] = Atod(word.c_str());
}

enum class SpkLine { kOther, kCurr, kSpk, kEnd };

// The words may stand anywhere in the line, and the order decides when several occur: a line with
// both CURR and SPK opens a block.
SpkLine Classify(const std::string& line) {
  if (line.find("CURR") != std::string::npos) return SpkLine::kCurr;
  if (line.find("SPK") != std::string::npos) return SpkLine::kSpk;
  if (line.find("----") != std::string::npos) return SpkLine::kEnd;
  return SpkLine::kOther;
}

// The number of CURR blocks and the longest block's SPK count plus 1. A
// block is closed by its dash line, or else by the next CURR line or the end
// of the file; SPK lines outside a block are not read.
void get_sizes(FILE* f, int* currents, int* columns) {
  std::string line;
  // The value passed in through columns is a lower bound, so calling this for both files with one
  // variable gives a common width. Longest blocks of 3 and 5 spikes give 6.
  int blocks = 0, most = 0, n = 0;
  bool open = false;
  while (ReadWholeLine(f, &line)) {
    switch (Classify(line)) {
      case SpkLine::kCurr:
        if (open) most = std::max(most, n);
        ++blocks;
        n = 0;
        open = true;
        break;
      case SpkLine::kSpk:
        if (open) ++n;
        break;
      case SpkLine::kEnd:
        if (open) most = std::max(most, n);
        open = false;
        break;
      case SpkLine::kOther:
        break;
    }
  }
  if (open) most = std::max(most, n);
  *currents = blocks;
  *columns = std::max(*columns, most + 1);
}

// Second pass over a file already measured by get_sizes; the tables must have been allocated from
// those sizes.
void read_spk_data(FILE* f, SpikeTables* t, double end_time) {
  // get_sizes has left the file at its end.
  std::rewind(f);
  std::string line;
  int block = -1, n = 0;
  bool open = false;
  double values[3];
  // Ends the current row with the marker and adds its spikes to the total. Doing nothing when no
  // block is open makes it harmless to call after a dash line has already closed the row.
  auto close = [&]() {
    if (!open) return;
    t->at(t->times, block, n) = t->at(t->widths, block, n) = t->at(t->heights, block, n) = kSpikeEnd;
    t->total += n;
    open = false;
  };
  while (ReadWholeLine(f, &line)) {
    switch (Classify(line)) {
      case SpkLine::kCurr:
        close();
        ++block;
        // Guards the tables in case this pass meets more blocks than were allocated.
        if (block >= t->blocks) return;
        LineValues(line, values, 1);
        t->currents[static_cast<size_t>(block)] = values[0];
        n = 0;
        open = true;
        break;
      case SpkLine::kSpk:
        // The last column is reserved for the end marker, which close() writes at index n.
        if (!open || n >= t->columns - 1) break;
        LineValues(line, values, 3);
        // A spike after the end time is neither stored nor counted. An end time of 0 or less means
        // no limit.
        if (end_time > 0.0 && values[0] > end_time) break;
        t->at(t->times, block, n) = values[0];
        t->at(t->widths, block, n) = values[1];
        t->at(t->heights, block, n) = values[2];
        std::printf("SpkShapeCmp: curr_cnt: %i, count: %i, spike height and time: %g  %g\n", block, n, values[2],
                    values[0]);
        ++n;
        break;
      case SpkLine::kEnd:
        close();
        break;
      case SpkLine::kOther:
        break;
    }
  }
  // The last block may lack its dash line.
  close();
}

// Running out of memory is turned into a 0 result here, so the exception does not reach the
// callers.
int allocate_space(SpikeTables* t, int rows, int columns) {
  try {
    size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    t->blocks = rows;
    t->columns = columns;
    t->currents.assign(static_cast<size_t>(rows), 0.0);
    t->times.assign(cells, 0.0);
    t->widths.assign(cells, 0.0);
    t->heights.assign(cells, 0.0);
  } catch (const std::bad_alloc&) {
    ParamError("spkShapecmp: allocate_space: Can't allocate memory.");
    return 0;
  }
  return 1;
}

// Both files are measured before either table is allocated. The tables thus get the same shape,
// and compare_spikes can use one row and column for both.
int load_data(FILE* ref, FILE* sim, SpikeTables* r, SpikeTables* s, double end_time) {
  int rb = 0, sb = 0, columns = 0;
  get_sizes(ref, &rb, &columns);
  get_sizes(sim, &sb, &columns);
  if (rb != sb) {
    ParamError("spkShapecmp: load_data: Unequal number of currents -- rerun simulations.");
    return 0;
  }
  if (!allocate_space(r, rb, columns) || !allocate_space(s, sb, columns)) return 0;
  read_spk_data(ref, r, end_time);
  read_spk_data(sim, s, end_time);
  return 1;
}

// The tolerance of 0.01 is absolute, and both vectors must hold at least count entries.
int compare_currents(int count, const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    if (std::fabs(a[i] - b[i]) > 0.01) return 0;
  return 1;
}

// offset shifts the simulated spikes, and pow1 scales timing errors by the reference time. msp is
// the cost of an unmatched spike, softened by pow2, and nmp multiplies the penalty for shrinking
// intervals. wgt and hgt are divisors and must not be 0.
struct SpikeWeights {
  double offset = 0.0, pow1 = 0.0, pow2 = 0.0, msp = 1.0, nmp = 0.0, wgt = 1.0, hgt = 1.0;
};

// Pairs spikes by their position within a block, and adds up timing and shape differences and
// penalties. The offset is written into S, so a second call on the same tables would shift the
// times again.
double compare_spikes(const SpikeTables& R, SpikeTables* S, const SpikeWeights& w, int* missing) {
  *missing = 0;
  if (R.total == 0 && S->total == 0) return 0.0;
  double sum = 0.0, g = 0.0;
  for (int i = 0; i < R.blocks && R.columns > 0; ++i) {
    int u = R.count(i), v = S->count(i);
    // Only real spikes are shifted. The marker stays as it is, so the row still ends where it did.
    for (int k = 0; k < v; ++k) S->at(S->times, i, k) += w.offset;
    // A train whose intervals shrink by more than 2 ms is penalised.
    for (int l = 2; l < v; ++l) {
      double before = S->at(S->times, i, l - 1) - S->at(S->times, i, l - 2);
      double now = S->at(S->times, i, l) - S->at(S->times, i, l - 1);
      // Spikes at 0.010, 0.030 and 0.040 have intervals of 0.020 and 0.010, which adds 0.010 times
      // nmp. With the default nmp of 0 nothing is added.
      if (before - now > 0.002) sum += (before - now) * w.nmp;
    }
    for (int k = 0; k < R.columns; ++k) {
      bool rk = k < u, sk = k < v;
      if (!rk && !sk) break;
      double e;
      if (rk && sk) {
        double rh = R.at(R.heights, i, k), sh = S->at(S->heights, i, k);
        g = std::fabs(R.at(R.widths, i, k) - S->at(S->widths, i, k)) / w.wgt + std::fabs(rh - sh) / w.hgt;
        std::printf("spkshapecmp: compare shape: raw %g, sim %g, mismatch %g\n", rh, sh, std::fabs(rh - sh) / w.hgt);
        double rt = R.at(R.times, i, k), d = std::fabs(rt - S->at(S->times, i, k));
        // With pow1 at 0 the time difference counts as it is; otherwise it is divided by the
        // reference time to that power. For pow1 = 1, a difference of 0.01 at time 0.5 becomes
        // 0.02. The floor of 0.01 avoids dividing by zero and raising a negative time to a power.
        e = std::fabs(w.pow1) < 1e-5 ? d : d / std::pow(std::max(0.01, rt), w.pow1);
      } else {
        // An unmatched spike costs the full msp unless pow2 softens it by how close the counts
        // are. With 4 against 3 spikes and pow2 = 1 it costs a quarter of msp.
        if (std::fabs(w.pow2) < 1e-5 || u == 0)
          e = w.msp;
        else
          e = w.msp * (1.0 - std::pow(static_cast<double>(std::min(u, v)) / std::max(u, v), w.pow2));
        ++*missing;
      }
      sum += e + g;
    }
  }
  // The divisor is the smaller spike total, so 4 and 3 spikes divide by 3. It is at least 1,
  // because one of the files may have no spikes.
  return sum / static_cast<double>(std::max(1L, std::min(R.total, S->total)));
}

// Lets unique_ptr close the files on the early returns in SpkShapeCmp as well.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

double SpkShapeCmp(int argc, char** argv) {
  SpikeWeights w;
  double end_time = -1.0;
  bool spk = false;
  initopt(argc, argv,
          "reference-data simulation-data -offset time -pow1 p -pow2 q -msp missing_spike_penalty "
          "-nmp nonmonotonicity_penalty -et end_time -spk -wgt width_stdev -hgt height_stdev");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-offset")) w.offset = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-pow1")) w.pow1 = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-pow2")) w.pow2 = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-msp")) w.msp = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-nmp")) w.nmp = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-et")) end_time = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-spk")) spk = true;
    else if (!std::strcmp(Q_optopt, "-wgt")) w.wgt = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-hgt")) w.hgt = Atod(optargv[1]);
  }
  std::printf("spikeshapecmp: hwgt=%g \n", w.hgt);
  // The two names are read from positions 1 and 2, hence the minimum of 3.
  if (status != OPT_DONE || optargc < 3) {
    printoptusage(argc, argv);
    return kFailed;
  }
  std::string ref_name = optargv[1], sim_name = optargv[2];
  std::unique_ptr<FILE, FileCloser> ref(std::fopen(ref_name.c_str(), "r"));
  if (!ref) {
    ParamError("spkshapecmp: Cannot open input file \"%s\".\n", ref_name.c_str());
    return kFailed;
  }
  std::unique_ptr<FILE, FileCloser> sim(std::fopen(sim_name.c_str(), "r"));
  if (!sim) {
    ParamError("spkshapecmp: Cannot open input file \"%s\".\n", sim_name.c_str());
    return kFailed;
  }
  if (w.pow1 < 0.0 || w.pow2 < 0.0) {
    ParamError("spkshapecmp: pow1 and pow2 must be >= 0.0!");
    return kFailed;
  }
  // The negated form also turns away NaN. Both values are used as divisors in compare_spikes.
  if (!(w.wgt > 0.0) || !(w.hgt > 0.0)) {
    ParamError("spkshapecmp: devisive weight (stdev) for width and height must be > 0.0!");
    return kFailed;
  }
  // Done after the options are parsed, so -spk overrides -msp wherever it stands. Missing spikes
  // then cost nothing themselves, and their number is printed beside the value.
  if (spk) w.msp = 0.0;
  SpikeTables r, s;
  if (!load_data(ref.get(), sim.get(), &r, &s, end_time)) return kFailed;
  // Blocks are compared by position, which makes sense only if both files used the same current in
  // each.
  if (!compare_currents(r.blocks, r.currents, s.currents)) {
    ParamError("spkcmp: input currents are different! Rerun simulations.");
    return kFailed;
  }
  int missing = 0;
  double value = compare_spikes(r, &s, w, &missing);
  if (spk) std::printf("%.4f\t\t%d\n", value, missing);
  return value;
}

double do_shapematch(int argc, char** argv) {
  // The step is used by -alternate only; the direct comparison takes the samples as they are.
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
  // ShapeMatch has no absolute-deviation form.
  if (absdev && alternate) {
    ParamError("shape_match: -absdev and -alternate options are mutually exclusive!");
    return kFailed;
  }
  std::string ref = optargv[1], sim = optargv[2];
  Trace r, s;
  if (!load_file_or_table2(ref.c_str(), &r) || r.t.empty()) return kFailed;
  if (!load_file_or_table2(sim.c_str(), &s) || s.t.empty()) return kFailed;
  // Both traces are cut at the same time, so samples that lined up before still have equal indices
  // for FastShapeMatch.
  DropBefore(&r, start);
  DropBefore(&s, start);
  double value = 0.0;
  bool ok = alternate ? ShapeMatch(r, s, dt, &value) : FastShapeMatch(r, s, absdev, &value);
  return ok ? value : kFailed;
}
