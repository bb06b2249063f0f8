// paramtableGA: a population of encoded parameter sets bred by fitness-
// proportional selection with elitism, crossover of the bit strings and
// per-bit mutation. The script assigns fitness; the table proposes tables.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using GA = paramtableGA_type;
constexpr const char* kTable = "paramtableGA";

// ---- encoding ------------------------------------------------------------------------------

Param Param_long_to_Param(Param_long k, int size) {
  switch (size) {
    case 1: return k & 0xffu;
    case 2: return k & 0xffffu;
    case 4: return k;
  }
  ParamError("paramtableGA: Param_long_to_Param: inadmissable size %d!\n", size);
  return 0;
}

Param_long Param_to_Param_long(Param p, int size) {
  switch (size) {
    case 1: return p & 0xffu;
    case 2: return p & 0xffffu;
    case 4: return p;
  }
  ParamError("paramtableGA: Param_to_Param_long: inadmissable size %d!\n", size);
  return 0;
}

// Neighbouring integers differ in a single bit of this code: 7 becomes 0100 and 8 becomes 1100,
// whereas plain binary changes all four bits. A one-bit mutation can therefore make a small step
// anywhere in the range.
Param_long binary_to_gray_code(Param_long k) { return k ^ (k >> 1); }

// Undoes the code by XORing in ever larger shifts, which gives each bit the XOR of all the bits
// above it. From 1100, shift 1 gives 1010 and shift 2 gives 1000, that is 8.
Param_long gray_code_to_binary(Param_long g) {
  Param_long k = g;
  for (int shift = 1; shift <= 32; shift *= 2) {
    Param_long s = k >> shift;
    k ^= s;
    // Once the shifted value is 0 or 1, the next shift, twice as far, would bring in only zeros.
    if (s <= 1) break;
  }
  return k;
}

// Truncates a non-negative product to an integer of the table's width; the
// product of a value outside the interval is held at the interval's ends.
Param_long TruncateToWord(double v, Param_long max) {
  // The negated test also catches NaN, which the logarithm of a negative ratio yields, and turns
  // it into 0.
  if (!(v > 0.0)) return 0;
  // Large values are held before the cast, since converting a double that does not fit the integer
  // type is undefined.
  if (v >= static_cast<double>(max)) return max;
  return static_cast<Param_long>(v);
}

// Maps the parameter's interval onto the integers 0 to max_parameter. Additive parameters run
// linearly from c - r to c + r; with c = 10, r = 5 and one byte, 10 becomes 127.5, truncated to
// 127.
Param floating_point_to_bit_string(const GA* t, int j, double x) {
  double c = t->center[j], r = t->range[j];
  Param_long M = t->max_parameter;
  Param_long k = 0;
  if (t->type[j] == 0) {
    // An interval of no width would divide by 0. The word stays 0, and the decoder returns the
    // centre for such a range.
    if (std::fabs(r) >= 1e-8) k = TruncateToWord((x - (c - r)) / ((c + r) - (c - r)) * static_cast<double>(M), M);
  } else {
    // Multiplicative parameters run logarithmically from c / r to c * r, so the centre falls in
    // the middle of the words. A range of 1 is excluded because its logarithm, the divisor, is 0.
    if (std::fabs(r - 1.0) >= 1e-8)
      k = TruncateToWord((std::log(x / c) / std::log(r) + 1.0) * 0.5 * static_cast<double>(M), M);
  }
  if (t->use_gray_code) k = binary_to_gray_code(k);
  return Param_long_to_Param(k, t->param_size);
}

// The inverse of the encoding, exact only to one step of the word: 127 of 255 with c = 10 and r =
// 5 gives 9.98 for an original 10. Its limits for a vanishing range must match those of the
// encoder.
double bit_string_to_floating_point(const GA* t, int j, Param p) {
  double c = t->center[j], r = t->range[j];
  double M = static_cast<double>(t->max_parameter);
  Param_long k = Param_to_Param_long(p, t->param_size);
  if (t->use_gray_code) k = gray_code_to_binary(k);
  double kd = static_cast<double>(k);
  if (t->type[j] == 0) {
    if (std::fabs(r) < 1e-8) return c;
    return (c - r) + (kd / M) * ((c + r) - (c - r));
  }
  if (std::fabs(r - 1.0) < 1e-8) return c;
  // Word 0 gives the exponent -log(r), hence c / r, and the largest word gives c * r.
  return c * std::exp((2.0 * kd / M - 1.0) * std::log(r));
}

double Draw() { return static_cast<double>(Q_RNG()); }

// ---- arrays ----------------------------------------------------------------------------------

// The arrays of num_params items, and those of one item per table.
constexpr auto kArrays = std::tuple{&GA::search, &GA::type, &GA::center, &GA::range, &GA::best};
// An array listed here or in kArrays is nulled, allocated, freed and copied by the helpers below.
// param and temp are arrays of rows and are handled by hand beside each use of the lists; the
// state file names its arrays separately.
constexpr auto kPerTable = std::tuple{&GA::fitness,      &GA::tempfitness, &GA::normfitness,
                                      &GA::cumulfitness, &GA::fitrank,     &GA::selectindex};

// Forgets the pointers without freeing anything, for a record that does not own what they point
// to. ReleaseArrays is the counterpart for an owner.
void NullArrays(GA* t) {
  ParamNullArrays(t, kArrays);
  ParamNullEach(t, kPerTable);
  t->param = t->temp = nullptr;
}

void ReleaseArrays(GA* t) {
  if (!t->alloced) return;
  // The rows are freed by the count in num_tables, so that field must still hold the old count
  // when this runs.
  ParamFreeRows(t->param, t->num_tables);
  ParamFreeRows(t->temp, t->num_tables);
  t->param = t->temp = nullptr;
  ParamFreeEach(t, kPerTable);
  ParamFreeArrays(t, kArrays);
}

// Allocates zeroed arrays for N tables of n parameters into t (whose
// arrays must be released); false, with nothing allocated, when memory fails.
bool AllocateArrays(GA* t, int N, int n) {
  bool ok = true;
  // Set before anything is allocated, because the release after a failure goes by this count.
  t->num_tables = N;
  ParamAllocArrays(t, kArrays, n, &ok);
  ParamAllocEach(t, kPerTable, N, &ok);
  t->param = ParamAllocRows(N, n, &ok);
  t->temp = ParamAllocRows(N, n, &ok);
  // Failures are gathered in ok and tested once, after all the requests, so that a single release
  // clears up whatever was obtained.
  if (!ok) {
    ReleaseArrays(t);
    ParamError("paramtableGA: out of memory for %d tables of %d parameters\n", N, n);
    return false;
  }
  return true;
}

bool SizeOK(short size) { return size == 1 || size == 2 || size == 4; }

// Derives both fields from param_size: one byte gives 8 bits and a maximum of 255, two bytes 16
// bits and 65535. A shift by the type's full width would be undefined, hence the separate case for
// 64 bits.
void SetWidth(GA* t) {
  t->bits_per_parameter = static_cast<short>(8 * t->param_size);
  t->max_parameter = t->bits_per_parameter >= 64 ? ~Param_long{0}
                                                  : (Param_long{1} << t->bits_per_parameter) - 1;
}

void CreationLines(const GA* t) {
  if (IsSilent() <= 0) {
    std::printf("Creating %d tables with %d parameters each.\n", t->num_tables, t->num_params);
    std::printf("Using %d-byte parameters i.e. %d bits per parameter.\n", t->param_size, t->bits_per_parameter);
  }
}

// Parameters 0 .. preserve-1 of the population are kept; rows past N do not exist.
bool PreserveOK(const GA* t, const char* action) {
  // A preserve equal to num_tables is allowed; the actions that start at row preserve then change
  // nothing.
  if (t->preserve < 0 || t->preserve > t->num_tables) {
    ParamError("paramtableGA: %s: preserve %d must lie between 0 and the number of tables %d!\n", action,
                t->preserve, t->num_tables);
    return false;
  }
  return true;
}

bool Allocated(const GA* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }

// ---- actions ---------------------------------------------------------------------------------

int ParamtableGA_TABCREATE(GA* t, int N, int n, int size) {
  if (N < 0) {
    ParamError("paramtableGA: TABCREATE: number of tables must be >= 0!");
    return 0;
  }
  if (n < 0) {
    ParamError("paramtableGA: TABCREATE: number of parameters must be >= 0!");
    return 0;
  }
  // The second test refuses sizes that only look valid once narrowed: 65537 becomes 1 as a 16-bit
  // short.
  if (!SizeOK(static_cast<short>(size)) || size != static_cast<short>(size)) {
    ParamError("paramtableGA: TABCREATE: param_size must be 1, 2, or 4!");
    return 0;
  }
  // All arguments are checked before this point, so a refused request leaves the existing tables
  // as they were.
  ReleaseArrays(t);
  t->generation = 0;
  t->param_size = static_cast<short>(size);
  SetWidth(t);
  t->num_tables = N;
  t->num_params = n;
  CreationLines(t);
  if (!AllocateArrays(t, N, n)) {
    // With both counts at 0 the loops over tables and parameters do nothing after a failed
    // allocation.
    t->num_tables = t->num_params = 0;
    return 0;
  }
  return 1;
}

// Range check of every parameter before a fill; prints the action's lines.
bool RangesOK(const GA* t, const char* action, const char* add_text, const char* mult_text) {
  for (int i = 0; i < t->num_params; ++i) {
    // An additive range may be 0 and a multiplicative one may be 1; both pin the parameter to its
    // centre. Anything lower would turn the interval's ends round.
    bool add_bad = t->type[i] == 0 && t->range[i] < 0.0;
    bool mult_bad = t->type[i] != 0 && t->range[i] < 1.0;
    if (add_bad || mult_bad) {
      ParamError("paramtableGA: %s: parameter limits %d are bogus.\n", action, i);
      std::printf(add_bad ? add_text : mult_text, i);
      return false;
    }
  }
  return true;
}

// Fills row tb: searched parameters drawn over their interval, the others at the centre.
void FillRow(GA* t, int tb, bool draw) {
  for (int j = 0; j < t->num_params; ++j) {
    double c = t->center[j], r = t->range[j];
    double v = c;
    if (t->search[j] && draw) {
      double u = Draw();
      // Multiplicative values are drawn evenly in the logarithm: u = 0 gives c / r, 0.5 gives c
      // and 1 gives c * r.
      if (t->type[j] == 0) v = (c - r) + u * ((c + r) - (c - r));
      else v = c * std::exp(u * (std::log(r) + std::log(r)) - std::log(r));
    }
    t->param[tb][j] = floating_point_to_bit_string(t, j, v);
  }
}

int ParamtableGA_RANDOMIZE(GA* t, int all_tables) {
  if (!t->alloced) {
    ParamError("paramtableGA: RANDOMIZE: tables must be allocated before randomization.");
    return 0;
  }
  if (!RangesOK(t, "RANDOMIZE", "range[%d] must be >= 0!\n", "range[%d] must be >= 1.0!\n")) return 0;
  // Unless all_tables is set, table 0 holds the centre values, so the starting guess itself is
  // part of the first population.
  for (int tb = 0; tb < t->num_tables; ++tb) FillRow(t, tb, tb > 0 || all_tables);
  return 1;
}

// normfitness and cumulfitness from the fitnesses over their sum (> 0);
// false after the action's message when they do not come to 1.
bool Normalize(GA* t, double sum, const char* action) {
  // Each table gets a slice of 0 to 1 as wide as its share of the sum, with cumulfitness as the
  // slice's upper end: fitnesses 1 and 3 give 0.25 and 1.0. N must be at least 1, since the last
  // entry is read after the loop.
  int N = t->num_tables;
  double cum = 0.0;
  for (int i = 0; i < N; ++i) {
    t->normfitness[i] = t->fitness[i] / sum;
    cum += t->normfitness[i];
    t->cumulfitness[i] = cum;
  }
  if (std::fabs(t->cumulfitness[N - 1] - 1.0) > 1e-8) {
    ParamError("paramtableGA: %s: normalized fitness values do not sum to 1.0!", action);
    return false;
  }
  return true;
}

int ParamtableGA_FITSTATS(GA* t) {
  const char* msg = "paramtableGA: FITSTATS: sum of fitness values must be a positive number!";
  int N = t->num_tables;
  if (N <= 0 || !t->alloced) {
    ParamError("%s", msg);
    return 0;
  }
  double sum = 0.0, sumsq = 0.0;
  // The extremes start at the first table, so any value range is reported right.
  double lo = t->fitness[0], hi = t->fitness[0];
  int ilo = 0, ihi = 0;
  for (int i = 0; i < N; ++i) {
    double f = t->fitness[i];
    sum += f;
    sumsq += f * f;
    // The strict comparisons keep the lowest index when several tables share an extreme.
    if (f < lo) { lo = f; ilo = i; }
    if (f > hi) { hi = f; ihi = i; }
  }
  if (!(sum > 1e-8)) {
    ParamError("%s", msg);
    return 0;
  }
  // The statistics are stored only after the sum has passed its test, so a refused call leaves the
  // previous ones in place.
  t->min_fitness = lo;
  t->max_fitness = hi;
  t->min_fitness_index = ilo;
  t->max_fitness_index = ihi;
  t->avg_fitness = sum / N;
  // Sample deviation, dividing by N - 1: fitnesses 1 and 3 give sqrt(10 - 16 / 2) = 1.414. A
  // single table has no spread and would divide by 0.
  t->stdev_fitness = N == 1 ? 0.0 : std::sqrt((sumsq - sum * sum / N) / (N - 1));
  if (!Normalize(t, sum, "FITSTATS")) return 0;
  return 1;
}

int fitcompare(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

// Rank and fitness move together, so that tempfitness[i] remains the fitness of table fitrank[i]
// throughout the sort.
void swap_pairs(GA* t, int a, int b) {
  std::swap(t->fitrank[a], t->fitrank[b]);
  std::swap(t->tempfitness[a], t->tempfitness[b]);
}

// Sorts in descending order of fitness. The middle entry serves as pivot, so input that is already
// in order still splits evenly; the left part is sorted by recursion and the right part by the
// loop.
void qsort_ranks(GA* t, int left, int right) {
  while (left < right) {
    swap_pairs(t, left, (left + right) / 2);
    int last = left;
    for (int i = left + 1; i <= right; ++i)
      if (fitcompare(t->tempfitness[i], t->tempfitness[left]) > 0) swap_pairs(t, ++last, i);
    swap_pairs(t, left, last);
    qsort_ranks(t, left, last - 1);
    left = last + 1;
  }
}

// After this fitrank lists the tables from best to worst: fitnesses 2, 5, 3 give 1, 2, 0. fitness
// itself stays in table order, while tempfitness is left sorted.
void sortranks(GA* t) {
  for (int i = 0; i < t->num_tables; ++i) {
    t->fitrank[i] = i;
    t->tempfitness[i] = t->fitness[i];
  }
  qsort_ranks(t, 0, t->num_tables - 1);
}

void CopyRow(const GA* t, Param* to, const Param* from) {
  std::memcpy(to, from, static_cast<size_t>(t->num_params) * sizeof(Param));
}

int ParamtableGA_REPRODUCE(GA* t) {
  if (!Allocated(t, "REPRODUCE") || !PreserveOK(t, "REPRODUCE")) return 0;
  int N = t->num_tables, P = t->preserve;
  sortranks(t);
  // The parents are read from temp, because rows of param are overwritten while later ones are
  // still to be chosen. tempfitness is filled again since sortranks left it in rank order.
  for (int i = 0; i < N; ++i) {
    CopyRow(t, t->temp[i], t->param[i]);
    t->tempfitness[i] = t->fitness[i];
  }
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += t->fitness[i];
  // Tested before Normalize, which divides by the sum and reads the last table's entry.
  if (N <= 0 || !(sum > 1e-8)) {
    ParamError("paramtableGA: REPRODUCE: sum of fitness values must be a positive number!");
    return 0;
  }
  if (!Normalize(t, sum, "REPRODUCE")) return 0;
  // The best P tables go unchanged to rows 0 to P - 1, the rows that CROSSOVER and MUTATE leave
  // alone.
  for (int k = 0; k < P; ++k) {
    CopyRow(t, t->param[k], t->temp[t->fitrank[k]]);
    t->fitness[k] = t->tempfitness[t->fitrank[k]];
  }
  // Every other row is drawn in proportion to fitness: the chosen table is the one whose slice of
  // cumulfitness holds u. With slices ending at 0.25, 0.40 and 1.0, u = 0.3 picks table 1.
  for (int k = P; k < N; ++k) {
    double u = Draw();
    int s = -1;
    // Table 0 is tested apart because it has no predecessor to give the lower end of its slice.
    if (t->cumulfitness[0] >= u) s = 0;
    else
      for (int i = 1; i < N; ++i)
        if (t->cumulfitness[i] >= u && u > t->cumulfitness[i - 1]) {
          s = i;
          break;
        }
    if (s < 0) {
      ParamError("paramtableGA: REPRODUCE: could not select fitness index.");
      return 0;
    }
    CopyRow(t, t->param[k], t->temp[s]);
    // The fitness travels with its row, so the ranking in CROSSOVER applies to the new population.
    t->fitness[k] = t->tempfitness[s];
  }
  // These shares described the old population and no longer belong to the rows, so they are
  // cleared.
  for (int i = 0; i < N; ++i) t->normfitness[i] = t->cumulfitness[i] = 0.0;
  return 1;
}

// Cut positions of one pair, ascending; false when none can be made.
bool get_crossover_locations(GA* t, std::vector<int>* cuts) {
  cuts->clear();
  int bits = t->bits_per_parameter, n = t->num_params;
  int T = n * bits;
  bool within = t->crossover_break_param != 0;
  // The number of places where a cut is possible. Three parameters of 8 bits offer 23 places
  // within the 24-bit string, but only 2 when cuts must fall between parameters.
  int h = within ? T - 1 : n - 1;
  int k = t->crossover_number;
  if (k < 0 || k > h) {
    ParamError("paramtableGA: get_crossover_locations: number %d must be >= 0 and < %d!\n", k, h);
    return false;
  }
  auto candidate = [&](int pos) { return pos >= 1 && pos <= T - 1 && (within || pos % bits == 0); };
  if (t->crossover_type == 0) {
    std::vector<char> taken(static_cast<size_t>(T > 0 ? T : 1), 0);
    for (int c = 0; c < k; ++c) {
      float u = Q_RNG();
      // Scales the draw to 1 to h: u = 0.5 with h = 23 gives 12. Between parameters the number is
      // then multiplied up to a bit position, 8 or 16 in a string of 24 bits.
      int f = static_cast<int>(u * static_cast<float>(h)) + 1;
      if (!within) f *= bits;
      // A draw that reaches 1 would point past the string and goes back to 1. The loop below then
      // walks on, wrapping at the end, to the next free permitted place; it always finds one
      // because k is at most h.
      if (f < 1 || f > T - 1) f = 1;
      while (!candidate(f) || taken[static_cast<size_t>(f)]) f = f >= T - 1 ? 1 : f + 1;
      taken[static_cast<size_t>(f)] = 1;
      cuts->push_back(f);
    }
    std::sort(cuts->begin(), cuts->end());
    return true;
  }
  if (t->crossover_type == 1) {
    // Here crossover_number is an average, not an exact count: each permitted place is cut with
    // probability k / h, so a pair may get more cuts, fewer or none.
    double q = static_cast<double>(k) / h;
    for (int pos = 1; pos <= T - 1; ++pos) {
      if (!candidate(pos)) continue;
      if (Draw() < q) cuts->push_back(pos);
    }
    return true;
  }
  ParamError("paramtableGA: get_crossover_location: invalid crossover type: %d\n", t->crossover_type);
  return false;
}

// Crosses rows p1 and p2 of temp into rows j and j + 1 of param. The two rows of temp serve as
// working space and are overwritten when there are several cuts.
void perform_crossover(GA* t, int p1, int p2, int j) {
  int n = t->num_params, bits = t->bits_per_parameter;
  if (j + 1 >= t->num_tables) {
    ParamError("paramtableGA: perform_crossover: can't insert crossovers into param array.");
    return;
  }
  if (t->crossover_number >= n * bits) {
    ParamError("paramtableGA: perform_crossover: crossover_number %d is too high!\n", t->crossover_number);
    return;
  }
  std::vector<int> cuts;
  if (!get_crossover_locations(t, &cuts)) return;
  Param* a = t->param[j];
  Param* b = t->param[j + 1];
  // Without a cut the children are plain copies of their parents, so both rows of param are still
  // filled.
  if (cuts.empty()) {
    CopyRow(t, a, t->temp[p1]);
    CopyRow(t, b, t->temp[p2]);
    return;
  }
  Param M = t->max_parameter;
  for (size_t c = 0; c < cuts.size(); ++c) {
    const Param* x = t->temp[p1];
    const Param* y = t->temp[p2];
    // A cut position counts bits from the start of the row; position 11 with 8-bit parameters is
    // parameter 1, bit 3.
    int p = cuts[c] / bits, bit = cuts[c] % bits;
    for (int i = 0; i < n; ++i) {
      bool first = i < p;
      // A parameter cut in its middle is put together below; with bit 0 the cut lies on its
      // boundary and the whole word comes from the other parent.
      if (i == p && bit != 0) continue;
      a[i] = first ? x[i] : y[i];
      b[i] = first ? y[i] : x[i];
    }
    if (bit != 0) {
      // m covers the bits after the cut, counted from the top of the word. For 8 bits and a cut at
      // 3 it is 31, so the child takes the top 3 bits from one parent and the low 5 from the
      // other. The final & M drops the bits that ~m sets above the word's width.
      Param m = M >> bit;
      a[p] = ((y[p] & m) + (x[p] & ~m)) & M;
      b[p] = ((x[p] & m) + (y[p] & ~m)) & M;
    }
    if (c + 1 < cuts.size()) {
      // The result becomes the pair of parents for the next cut, so each further cut exchanges the
      // remaining tails again and the segments alternate.
      CopyRow(t, t->temp[p1], a);
      CopyRow(t, t->temp[p2], b);
    }
  }
}

// Draws one table without replacement: the last available entry fills the gap and the count
// shrinks. From 4, 2, 7, drawing position 0 returns 4 and leaves 7, 2. No table is thus parent to
// two pairs, which lets perform_crossover overwrite the parents' rows in temp.
int select_crossover_index(GA* t, int* avail) {
  float u = Q_RNG();
  int pos = static_cast<int>(static_cast<double>(u) * static_cast<double>(static_cast<float>(*avail)));
  // Catches a draw of 1, or one rounded up to it, which would index one past the end.
  if (pos >= *avail) pos = *avail - 1;
  int chosen = t->selectindex[pos];
  t->selectindex[pos] = t->selectindex[*avail - 1];
  t->selectindex[*avail - 1] = -1;
  --*avail;
  if (chosen < 0) ParamError("paramtableGA: select_crossover_indices: invalid index selected!");
  return chosen;
}

int ParamtableGA_CROSSOVER(GA* t) {
  if (!Allocated(t, "CROSSOVER")) return 0;
  if (t->crossover_probability > 1.0 || t->crossover_probability < 0.0) {
    ParamError("paramtableGA: CROSSOVER: crossover probability must be between 0.0 and 1.0!");
    return 0;
  }
  if (!PreserveOK(t, "CROSSOVER")) return 0;
  int N = t->num_tables, P = t->preserve;
  sortranks(t);
  for (int i = 0; i < N; ++i) t->selectindex[i] = t->fitrank[i];
  // The list is in rank order, so this strikes out the P worst tables. That leaves N - P
  // candidates for the N - P rows that follow the preserved ones.
  for (int i = N - P; i < N; ++i) t->selectindex[i] = -1;
  int avail = N - P;
  for (int i = 0; i < N; ++i) CopyRow(t, t->temp[i], t->param[i]);
  // Truncated to whole pairs, so the pairs never need more tables than are available. With N = 20,
  // P = 2 and probability 0.5, 4.5 becomes 4 pairs filling 8 rows, and 10 tables remain.
  int pairs = static_cast<int>((N - P) * t->crossover_probability * 0.5);
  for (int q = 0; q < pairs; ++q) {
    int j = P + 2 * q;
    int p1 = select_crossover_index(t, &avail);
    int p2 = select_crossover_index(t, &avail);
    if (p1 < 0 || p2 < 0) return 0;
    perform_crossover(t, p1, p2, j);
  }
  // The tables not drawn for a pair are copied unchanged into the rows after the children. Since
  // avail is now N - P - 2 * pairs, this fills the population exactly to its end.
  for (int k = 0; k < avail; ++k) {
    int row = P + 2 * pairs + k;
    if (row < N && t->selectindex[k] >= 0) CopyRow(t, t->param[row], t->temp[t->selectindex[k]]);
  }
  return 1;
}

// Each bit of each searched parameter outside the preserved rows gets its own draw. With 18 such
// rows, 3 searched parameters of 8 bits and probability 0.01, about 4 of the 432 bits flip. The
// flips act on the stored word, which is in Gray code when use_gray_code is set.
int ParamtableGA_MUTATE(GA* t) {
  if (!Allocated(t, "MUTATE") || !PreserveOK(t, "MUTATE")) return 0;
  for (int r = t->preserve; r < t->num_tables; ++r)
    for (int j = 0; j < t->num_params; ++j) {
      if (!t->search[j]) continue;
      for (int i = 0; i < t->bits_per_parameter; ++i)
        if (t->mutation_probability > Draw()) t->param[r][j] ^= Param{1} << i;
    }
  return 1;
}

int ParamtableGA_RESTART(GA* t) {
  if (!t->alloced) {
    ParamError("paramtableGA: RESTART: tables must be allocated before randomization.");
    return 0;
  }
  if (!RangesOK(t, "RESTART", "range[%d] must be >= 0!\n", "range[%d] must be >= 1.0!\n")) return 0;
  if (!PreserveOK(t, "RESTART")) return 0;
  // Rows are kept by position, not by fitness; no ranking is done here.
  for (int r = t->preserve; r < t->num_tables; ++r) FillRow(t, r, true);
  return 1;
}

// Breeds the next generation, or reseeds the population after too many steps without progress.
// max_fitness is not computed here but by FITSTATS, so that action must run on the new fitnesses
// first if the restart test is to see them.
int ParamtableGA_UPDATE_PARAMS(GA* t) {
  if (!Allocated(t, "UPDATE_PARAMS")) return 0;
  if (t->do_restart) {
    // Only a gain above restart_thresh counts as progress; smaller gains leave old_fitness alone,
    // so they can add up to a real one over several steps.
    if (t->max_fitness - t->old_fitness > t->restart_thresh) {
      t->old_fitness = t->max_fitness;
      t->restart_count = 0;
    } else if (t->restart_count >= t->restart_after) {
      std::printf("\n\n>>>>> Reseeding parameter table! <<<<<\n");
      t->restart_count = 0;
      ParamtableGA_RESTART(t);
      ++t->generation;
      return 1;
    } else {
      ++t->restart_count;
    }
  }
  // Selection must come first, since it puts the preserved tables into the leading rows that the
  // other two skip. The first failure ends the step without counting a generation.
  if (!ParamtableGA_REPRODUCE(t) || !ParamtableGA_CROSSOVER(t) || !ParamtableGA_MUTATE(t)) return 0;
  ++t->generation;
  return 1;
}

int ParamtableGA_RECENTER(GA* t) {
  if (!Allocated(t, "RECENTER")) return 0;
  int N = t->num_tables;
  for (int i = 0; i < t->num_params; ++i) {
    if (t->type[i] == 0 && t->range[i] < 0.0) {
      ParamError("paramtableGA: RECENTER: parameter limits %d are bogus.\n", i);
      std::printf("range[%d] must be > 0!\n", i);
      return 0;
    }
    if (t->type[i] != 0 && t->range[i] < 1.0) {
      ParamError("paramtableGA: RECENTER: parameter limits %d are bogus.\n", i);
      std::printf("range[%d] must be >= 1.0!\n", i);
      return 0;
    }
    if (N <= 0) continue;
    // The values are decoded for all tables while the old centre is still in force; once it
    // changes, the same words stand for other values.
    std::vector<double> values(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) {
      t->temp[r][i] = t->param[r][i];
      values[static_cast<size_t>(r)] = bit_string_to_floating_point(t, i, t->param[r][i]);
    }
    // From the first table, so that values of any size give the right extremes.
    double lo = values[0], hi = values[0];
    for (double v : values) {
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    // The new centre is the midpoint on the parameter's own scale: values from 4 to 16 give 10 for
    // an additive parameter and 8 for a multiplicative one.
    double centre = t->type[i] ? std::sqrt(lo * hi) : (lo + hi) / 2.0;
    t->center[i] = centre;
    // Words express a position relative to the centre, so each must be encoded anew to keep its
    // value. The range stays the same, and values that fitted the old interval span no more than
    // the new one.
    for (int r = 0; r < N; ++r) t->param[r][i] = floating_point_to_bit_string(t, i, values[static_cast<size_t>(r)]);
  }
  return 1;
}

// Reports each problem it finds and returns 1 in any case. The per-parameter arrays are read only
// when they are allocated.
int ParamtableGA_CHECK(GA* t) {
  int N = t->num_tables, n = t->num_params;
  if (N <= 0) ParamError("paramtableGA: number of tables must be > 0!");
  if (n <= 0) ParamError("paramtableGA: number of parameters must be > 0!");
  if (t->alloced) {
    for (int i = 0; i < n; ++i)
      if (static_cast<unsigned short>(t->type[i]) > 1)
        ParamError("paramtableGA: type field %d must be 0 or 1!\n", t->type[i]);
  }
  if (!SizeOK(t->param_size)) ParamError("paramtableGA: param_size can only be 1, 2, or 4 bytes!");
  if (t->alloced) {
    for (int i = 0; i < n; ++i) {
      if (t->type[i] == 0 && t->range[i] < 0.0) {
        ParamError("paramtableGA: parameter limits %d are bogus.\n", i);
        std::printf("range[%d] must be > 0!\n", i);
      } else if (t->type[i] != 0 && t->range[i] < 1.0) {
        ParamError("paramtableGA: parameter limits %d are bogus.\n", i);
        std::printf("range[%d] must be >= 1.0!\n", i);
      }
    }
  }
  if (t->preserve <= 0) ParamError("paramtableGA: preserve must be > 0!");
  // The cast turns a negative type into a large number, so one comparison covers both sides.
  if (static_cast<unsigned short>(t->crossover_type) > 1)
    ParamError("paramtableGA: crossover_type %d must be 0 or 1!\n", t->crossover_type);
  if (t->crossover_probability < 0.0 || t->crossover_probability > 1.0)
    ParamError("paramtableGA: crossover probability must be between 0.0 and 1.0!");
  // The limits mirror those of get_crossover_locations: up to one less than the total number of
  // bits within parameters, or one less than the number of parameters between them.
  if (t->crossover_break_param) {
    if (t->crossover_number < 0 || t->crossover_number >= t->bits_per_parameter * n)
      ParamError("paramtableGA: crossover number must be between 0 and (num_params * bits_per_param - 1)!");
  } else if (t->crossover_number < 0 || t->crossover_number >= n) {
    ParamError("paramtableGA: crossover number must be between 0 and (num_params - 1)!");
  }
  if (t->mutation_probability < 0.0 || t->mutation_probability > 1.0)
    ParamError("paramtableGA: mutation_probability must be between 0.0 and 1.0!");
  return 1;
}

// ---- state file ----------------------------------------------------------------------------

// Bytes of a state file for N tables of n parameters.
unsigned long long StateFileSize(unsigned long long N, unsigned long long n) {
  // Must be kept in step with StateHead and StateBody, because RESTORE demands an exact match:
  // single fields count in the constant, per-parameter items under n, per-table items under N, and
  // the words of param and temp under N * n. Ten tables of 3 parameters make 1339 bytes.
  return 132 + 109 * n + 40 * N + 16 * N * n;
}

// The state file: a head of counts and the word width, then the arrays,
// the population, its fitness statistics and the search's settings, in
// this order for SAVE and RESTORE alike.
template <class IO>
bool StateHead(IO& io, GA* t) {
  // The counts come first because RESTORE needs them to size the arrays before it can read the
  // rest.
  return io.field(t->generation) && io.field(t->num_tables) && io.field(t->num_params) &&
         io.field(t->num_params_to_search) && io.field(t->param_size) && io.field(t->bits_per_parameter) &&
         io.field(t->max_parameter);
}
// The arrays must already be allocated for N tables of n parameters. Reading and writing share
// this one list, so their order cannot drift apart; the first item that fails stops the rest.
template <class IO>
bool StateBody(IO& io, GA* t, int N, int n) {
  bool ok = io.items(t->search, n) && io.items(t->type, n) && io.items(t->center, n) && io.items(t->range, n) &&
            io.items(t->best, n) && io.field(t->best_match) && io.labels(t->label, n, PARAM_LABEL_SIZE);
  for (int r = 0; ok && r < N; ++r) ok = io.items(t->param[r], n);
  for (int r = 0; ok && r < N; ++r) ok = io.items(t->temp[r], n);
  return ok && io.items(t->fitness, N) && io.items(t->tempfitness, N) && io.items(t->fitrank, N) &&
         io.field(t->min_fitness) && io.field(t->max_fitness) && io.field(t->avg_fitness) &&
         io.field(t->stdev_fitness) && io.field(t->min_fitness_index) && io.field(t->max_fitness_index) &&
         io.items(t->normfitness, N) && io.items(t->cumulfitness, N) && io.items(t->selectindex, N) &&
         io.field(t->preserve) && io.field(t->crossover_type) && io.field(t->crossover_probability) &&
         io.field(t->crossover_number) && io.field(t->crossover_break_param) && io.field(t->mutation_probability) &&
         io.field(t->use_gray_code) && io.field(t->do_restart) && io.field(t->restart_after) &&
         io.field(t->restart_count) && io.field(t->old_fitness) && io.field(t->restart_thresh);
}

int ParamtableGA_SAVE(GA* t, const char* file) {
  if (!Allocated(t, "SAVE")) return 0;
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  StateWriter w(f);
  StateHead(w, t);
  StateBody(w, t, t->num_tables, t->num_params);
  // The results of the single writes are not examined above; the outcome is what ParamFinishSave
  // returns for the writer.
  return ParamFinishSave(kTable, &w);
}

bool RestoreFailed(const char* why) {
  ParamError("paramtableGA: RESTORE: %s\n", why);
  return false;
}

// Reads the whole state into a fresh record; the element changes only when
// every item was read and checked.
int ParamtableGA_RESTORE(GA* t, const char* file) {
  StateReader in;
  GA s;  // scalar fields as they are; arrays replaced below
  auto unreadable = [](bool loaded) {
    return RestoreFailed(loaded ? "file is too short for a state file!" : "error reading from file!"), 0;
  };
  // With alloced at 0 the scratch record owns nothing, so ReleaseArrays would not free arrays
  // through it that belong to t.
  auto nulls = [](GA* r) { r->alloced = 0; };
  if (!ParamRestoreBegin(kTable, file, *t, &s, &in, nulls, StateHead<StateReader>, unreadable)) return 0;
  if (s.num_tables < 0 || s.num_params < 0 || !SizeOK(s.param_size))
    return RestoreFailed("file holds invalid table counts or parameter size!"), 0;
  // The file's size is compared before any allocation, so damaged counts are refused rather than
  // used to request memory.
  if (StateFileSize(static_cast<unsigned long long>(s.num_tables), static_cast<unsigned long long>(s.num_params)) !=
      in.size())
    return RestoreFailed("file size does not match the table counts it holds!"), 0;
  // The width fields are derived again from param_size, replacing the values read from the file.
  SetWidth(&s);
  int N = s.num_tables, n = s.num_params;
  CreationLines(&s);
  if (!AllocateArrays(&s, N, n)) return 0;
  bool ok = StateBody(in, &s, N, n);
  // Encoded words must fit the width; indices must name tables.
  for (int r = 0; ok && r < N; ++r)
    for (int j = 0; j < n; ++j)
      if (s.param[r][j] > s.max_parameter || s.temp[r][j] > s.max_parameter) ok = false;
  // -1 is a legal entry, since CROSSOVER leaves it in the used slots of selectindex.
  for (int r = 0; ok && r < N; ++r)
    if (s.fitrank[r] < -1 || s.fitrank[r] >= N || s.selectindex[r] < -1 || s.selectindex[r] >= N) ok = false;
  if (!ok) {
    ReleaseArrays(&s);
    return RestoreFailed("file holds values that are out of range!"), 0;
  }
  // The old arrays are freed only after every check has passed; the assignment then hands the
  // arrays of s over to t.
  ReleaseArrays(t);
  *t = s;
  return 1;
}

int ParamtableGA_SAVEBEST(GA* t, const char* file) {
  if (!Allocated(t, "SAVEBEST")) return 0;
  // Computes the index of the best table from the present fitnesses. It runs before the report is
  // opened, so a failure here writes no file.
  if (!ParamtableGA_FITSTATS(t)) return 0;
  t->best_match = t->max_fitness;
  FILE* f = ParamOpenReport(kTable, file);
  if (!f) return 0;
  int b = t->max_fitness_index;
  // RESTOREBEST finds its way through this report by counting lines: four, then the parameter
  // count, four more, then one row for each parameter. A change to the heading must be made there
  // too.
  std::fprintf(f, "Best fitness so far: %g\n", t->best_match);
  std::fprintf(f, "Parameter table data:\n");
  std::fprintf(f, "%s\n", std::string(71, '-').c_str());
  std::fprintf(f, "Generation number: %d\n", t->generation);
  std::fprintf(f, "Number of parameters: %d\n", t->num_params);
  std::fprintf(f, "\n");
  std::fprintf(f, "Param   Varied?    Type    Range      Best             Label\n");
  std::fprintf(f, "-----   -------    ----    -----      ----             -----\n");
  std::fprintf(f, "\n");
  for (int i = 0; i < t->num_params; ++i) {
    // A fixed parameter is printed from its centre, not from its word, because truncation could
    // move the decoded value and RESTOREBEST compares it with the centre.
    double v = t->search[i] ? bit_string_to_floating_point(t, i, t->param[b][i]) : t->center[i];
    std::fprintf(f, "%-5d   ", i);
    std::fprintf(f, "%s        ", t->search[i] ? "YES" : "NO ");
    std::fprintf(f, "%s    ", t->type[i] ? "mult" : "add ");
    std::fprintf(f, "%-8g   %-15.6g  %s\n", t->range[i], v, t->label[i]);
  }
  std::fprintf(f, "\n");
  std::fprintf(f, "Best fitness so far: %.10g\n", t->best_match);
  return ParamFinishReport(kTable, f);
}

int ParamtableGA_RESTOREBEST(GA* t, const char* file) {
  if (!Allocated(t, "RESTOREBEST")) return 0;
  FILE* f = std::fopen(file, "r");
  if (!f) {
    ParamError("paramtableGA: RESTOREBEST: file cannot be opened for RESTOREBEST action!");
    return 0;
  }
  std::string line;
  for (int i = 0; i < 4; ++i) ReadWholeLine(f, &line);
  // If the count line cannot be parsed, the table's own number of parameters is assumed.
  int count = t->num_params;
  if (ReadWholeLine(f, &line)) {
    int v = 0;
    if (std::sscanf(line.c_str(), "Number of parameters: %d", &v) == 1) count = v;
  }
  // A shorter report is accepted and sets only the leading parameters; a longer one would run past
  // the arrays.
  if (count < 0 || count > t->num_params) {
    std::fclose(f);
    ParamError("paramtableGA: RESTOREBEST: the report has %d parameters, the table %d!\n", count, t->num_params);
    return 0;
  }
  for (int i = 0; i < 4; ++i) ReadWholeLine(f, &line);
  for (int i = 0; i < count; ++i) {
    int index = -1;
    char varied[256] = "", kind[256] = "";
    double range = 0.0, value = 0.0;
    // A blank or cut-off row yields fewer than five items and is refused. The width 255 in the
    // format leaves room for the terminator in the 256-character buffers.
    if (!ReadWholeLine(f, &line) ||
        std::sscanf(line.c_str(), "%d %255s %255s %lg %lg", &index, varied, kind, &range, &value) < 5) {
      std::fclose(f);
      ParamError("paramtableGA: RESTOREBEST: could not find all items for parameter %d!\n", i);
      return 0;
    }
    if (index != i) {
      std::fclose(f);
      ParamError("paramtableGA: RESTOREBEST: parameters are in incorrect order!");
      return 0;
    }
    t->search[i] = std::strcmp(varied, "YES") == 0 ? 1 : 0;
    if (std::strcmp(kind, "mult") == 0) {
      t->type[i] = 1;
      if (range <= 1.0) {
        std::fclose(f);
        ParamError("paramtableGA: RESTOREBEST: range of parameter %d must be at least 1.0!\n", i);
        return 0;
      }
    } else {
      t->type[i] = 0;
      if (range <= 0.0) {
        std::fclose(f);
        ParamError("paramtableGA: RESTOREBEST: range of parameter %d must be at least 0.0!\n", i);
        return 0;
      }
    }
    t->range[i] = range;
    CopyParamLabel(t->label[i], line.c_str(), 5);
    // The report does not carry the centres of searched parameters, so the table must already have
    // the right ones when this action is called.
    double c = t->center[i];
    if (!t->search[i] && std::fabs(c - value) > 1e-8) {
      std::fclose(f);
      ParamError("paramtableGA: RESTOREBEST: fixed parameter %d is different from center value!\n", i);
      return 0;
    }
    // Tests the value against the interval it will be encoded in. For centre 10 and range 2 that
    // is 8 to 12 when additive and 5 to 20 when multiplicative. Without the test the encoder would
    // silently hold the value at an end.
    bool out = t->type[i] == 0 ? (value < c - range || value > c + range) : (value < c / range || value > c * range);
    if (out) {
      std::fclose(f);
      ParamError("paramtableGA: RESTOREBEST: best param value %d is out of range!\n", i);
      return 0;
    }
    // The best set becomes table 0, and the loop after the rows draws all the other tables afresh
    // around the centre.
    if (t->num_tables > 0) t->param[0][i] = floating_point_to_bit_string(t, i, value);
  }
  for (int r = 1; r < t->num_tables; ++r) FillRow(t, r, true);
  std::fclose(f);
  return 1;
}

// Copies own every array, so that deleting either element frees only its own.
int CopyTable(GA* from, GA* to) {
  if (!from->alloced) return 1;
  // The pointers in the copy are dropped rather than freed: should they still be those of the
  // source, freeing them would destroy the source's arrays.
  NullArrays(to);
  if (!AllocateArrays(to, from->num_tables, from->num_params)) return 0;
  ParamCopyArrays(to, from, kArrays);
  ParamCopyEach(to, from, kPerTable, from->num_tables);
  for (int r = 0; r < from->num_tables; ++r) {
    CopyRow(from, to->param[r], from->param[r]);
    CopyRow(from, to->temp[r], from->temp[r]);
  }
  return 1;
}


// A table of the genetic-algorithm type at the path, or NULL after a message.
GA* FindGA(const char* path, const char* command, const char* what) {
  Element* e = GetElement(path);
  if (!e) {
    ParamError("%s: no element %s\n", command, path);
    return nullptr;
  }
  int id = ClassID("param");
  if (id == 0 || !CheckClass(e, id)) {
    ParamError("%s: %s %s is not a parameter table object!\n", command, what, e->name);
    return nullptr;
  }
  if (std::strcmp(BaseObject(e)->name, "paramtableGA") != 0) {
    ParamError("%s: element %s is not a paramtableGA!\n", command, e->name);
    return nullptr;
  }
  // The cast is unchecked, so it must come after the class and object name have been confirmed.
  GA* t = static_cast<GA*>(e);
  if (!t->alloced) {
    ParamError("%s: tables of %s are not allocated!\n", command, e->name);
    return nullptr;
  }
  return t;
}

// Text without a number gives 0, and a number too large for long is held at its limit, so callers
// must check the range.
long ToLong(const char* s) { return std::strtol(s, nullptr, 10); }

}  // namespace

double ParamtableGA_Decode(const paramtableGA_type* t, int table, int j) {
  // Nothing is checked here: the caller must ensure that the tables are allocated and that both
  // indices are in range.
  return bit_string_to_floating_point(t, j, t->param[table][j]);
}

int ParamtableGA(Element* element, Action* action) {
  GA* t = static_cast<GA*>(element);
  if (debug > 1) ActionHeader("ParamtableGA", element, action);
  switch (action->type) {
    case CHECK:
      return ParamtableGA_CHECK(t);
    case CREATE:
      // Marks a new element as having no arrays, so that the release at the start of the first
      // TABCREATE does nothing.
      t->alloced = 0;
      return 1;
    case COPY:
      return CopyTable(t, static_cast<GA*>(action->data));
    case DELETE:
    case TABDELETE:
      ReleaseArrays(t);
      return 1;
    case SAVE:
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableGA_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableGA_RESTORE(t, f); });
    case TABCREATE: {
      if (action->argc != 2 && action->argc != 3) {
        ParamError("paramtableGA: usage: TABCREATE num_tables num_params param_size");
        return 0;
      }
      long N = ToLong(action->argv[0]), n = ToLong(action->argv[1]);
      // Without a third argument the word size stays as it is.
      long size = action->argc == 3 ? ToLong(action->argv[2]) : t->param_size;
      // Compared as long, before the narrowing to int could turn a huge count into a plausible
      // one.
      if (N > 1000000000L || n > 1000000000L) {
        ParamError("paramtableGA: TABCREATE: %ld tables of %ld parameters are too many!\n", N, n);
        return 0;
      }
      // 0 is not a permitted size, so TABCREATE refuses it with its usual message.
      if (size < -32768 || size > 32767) size = 0;
      return ParamtableGA_TABCREATE(t, static_cast<int>(N), static_cast<int>(n), static_cast<int>(size));
    }
    case RANDOMIZE:
      return ParamtableGA_RANDOMIZE(t, 0);
    case REPRODUCE:
      return ParamtableGA_REPRODUCE(t);
    case CROSSOVER:
      return ParamtableGA_CROSSOVER(t);
    case MUTATE:
      return ParamtableGA_MUTATE(t);
    case FITSTATS:
      return ParamtableGA_FITSTATS(t);
    case RECENTER:
      return ParamtableGA_RECENTER(t);
    case UPDATE_PARAMS:
      return ParamtableGA_UPDATE_PARAMS(t);
    case INITSEARCH:
      t->generation = 0;
      // With the word random, table 0 is drawn like the others; otherwise it starts at the centre
      // values.
      return ParamtableGA_RANDOMIZE(t, action->argc > 0 && std::strcmp(action->argv[0], "random") == 0);
    case RESTART:
      std::printf("\n\n>>>>> Reseeding parameter table! <<<<<\n");
      ParamtableGA_RESTART(t);
      return 1;
    case SAVEBEST:
      if (!ParamArgc(action, 1, "paramtableGA: usage: SAVEBEST filename")) return 0;
      return ParamtableGA_SAVEBEST(t, action->argv[0]);
    case RESTOREBEST:
      if (!ParamArgc(action, 1, "paramtableGA: usage: RESTOREBEST filename")) return 0;
      return ParamtableGA_RESTOREBEST(t, action->argv[0]);
  }
  return ParamInvalidAction(kTable, action);
}

int do_initparamGA(int argc, char** argv) {
  InitParamWords<GA> w;
  if (!ReadInitParam("initparamGA", "paramtableGA", "Element", argc, argv, "path param type range center label", &w))
    return 0;
  const auto [t, param, type, range, center] = w;
  t->type[param] = type;
  t->center[param] = center;
  t->range[param] = range;
  // Defining a parameter also makes it a searched one, so the flag and the count are raised
  // together.
  t->search[param] = 1;
  ++t->num_params_to_search;
  // Clearing the whole label and copying at most one character less than its size keeps it
  // terminated, even when a longer text is cut off.
  std::memset(t->label[param], 0, PARAM_LABEL_SIZE);
  std::strncpy(t->label[param], optargv[6], PARAM_LABEL_SIZE - 1);
  return 1;
}

double do_getparamGA(int argc, char** argv) {
  if (!ParamPlainWords(argc, argv, "path table param")) return 0.0;
  GA* t = FindGA(optargv[1], "getparamGA", "element");
  if (!t) return 0.0;
  long table = ToLong(optargv[2]), param = ToLong(optargv[3]);
  // The indices are tested as long, before they are narrowed or used to address a row.
  if (table < 0 || table >= t->num_tables) {
    ParamError("getparamGA: table index %ld out of range!\n", table);
    return 0.0;
  }
  if (param < 0 || param >= t->num_params) {
    ParamError("getparamGA: param index %ld out of range!\n", param);
    return 0.0;
  }
  return bit_string_to_floating_point(t, static_cast<int>(param), t->param[table][param]);
}

// The value is stored as a word, so getparamGA returns it only to within one step of the encoding:
// setting 10 with centre 10, range 5 and one byte, without Gray code or with it, reads back as
// 9.98.
void do_setparamGA(int argc, char** argv) {
  if (!ParamPlainWords(argc, argv, "path table param value")) return;
  GA* t = FindGA(optargv[1], "setparamGA", "element");
  if (!t) return;
  long table = ToLong(optargv[2]), param = ToLong(optargv[3]);
  double value = Atod(optargv[4]);
  if (table < 0 || table >= t->num_tables) {
    ParamError("setparamGA: table index %ld out of range!\n", table);
    return;
  }
  if (param < 0 || param >= t->num_params) {
    ParamError("setparamGA: param index %ld out of range!\n", param);
    return;
  }
  // A value outside the interval is held at its nearer end.
  t->param[table][param] = floating_point_to_bit_string(t, static_cast<int>(param), value);
}

int SetSearchGA(int count, char** words, int all, int not_, int add) {
  GA* t = SearchTable<GA>(words);
  if (!t) return 0;
  // The count of searched parameters is passed along with the flags so that both are changed in
  // one place.
  return SetSearchFlags(t->search, t->num_params, &t->num_params_to_search, count, words, all, not_, add);
}
