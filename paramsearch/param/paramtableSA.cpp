// paramtableSA: the downhill simplex method with annealing fluctuations.
// Each simplex step needs several simulations, so it is a state machine
// that resumes on every UPDATE_PARAMS.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using SA = paramtableSA_type;
constexpr const char* kTable = "paramtableSA";

// What carries one simplex step from one UPDATE_PARAMS to the next. Kept
// beside each element, not in its record (whose layout scripts and files
// see).
struct StepState {
  int best_index = 0;
  int worst_index = 0;
  double best_match = 0.0;  // lowest fluctuating match at the last ranking
  double second_worst_match = 0.0;
  double worst_match = 0.0;
  double temp_match = 0.0;
};
// Entries are keyed by the element's address, so CREATE and DELETE both erase theirs; otherwise a
// new element at a reused address would inherit old step values.
std::unordered_map<const SA*, StepState> step_states;

// Adds a default entry when the element has none. The const readers test count() first, so that
// checking or saving an element leaves the map unchanged.
StepState& Step(const SA* t) { return step_states[t]; }

double Draw() { return static_cast<double>(Q_RNG()); }

// The arrays of num_params items; the simplex and its matches hold
// num_params + 1 points.
constexpr auto kArrays = std::tuple{
    &SA::search,    &SA::type, &SA::center,  &SA::realcenter, &SA::range,       &SA::realrange,  &SA::min,
    &SA::realmin,   &SA::max,  &SA::realmax, &SA::current,    &SA::partial_sum, &SA::test_point, &SA::best,
    &SA::scalemod};

void NullArrays(SA* t) {
  ParamNullArrays(t, kArrays);
  t->simplex = nullptr;
  t->simplex_match = nullptr;
}

// Frees n + 1 rows, one more than the number of parameters, so n must be the count the simplex was
// allocated with.
void FreeSimplex(double** rows, int n) {
  if (!rows) return;
  for (int i = 0; i <= n; ++i) paramFree(rows[i]);
  paramFree(rows);
}

// The alloced test makes a repeated call do nothing. The row count comes from num_params, which
// must therefore still match the allocation when this runs.
void Release(SA* t) {
  if (!t->alloced) return;
  FreeSimplex(t->simplex, t->num_params);
  paramFree(t->simplex_match);
  t->simplex = nullptr;
  t->simplex_match = nullptr;
  ParamFreeArrays(t, kArrays);
}

// Failures are gathered in ok instead of returning at once, so a single Release can give back
// whatever was obtained before the error is reported.
bool Allocate(SA* t, int n) {
  bool ok = true;
  ParamAllocArrays(t, kArrays, n, &ok);
  t->simplex = ParamAlloc<double*>(n + 1, &ok);
  if (t->simplex)
    for (int i = 0; i <= n; ++i) t->simplex[i] = ParamAlloc<double>(n, &ok);
  t->simplex_match = ParamAlloc<double>(n + 1, &ok);
  if (!ok) Release(t);
  if (!ParamAllocationOK(kTable, n, ok)) return false;
  // A factor of 1 leaves the simplex offset equal to scale for parameters whose scalemod is not
  // set later.
  for (int i = 0; i < n; ++i) t->scalemod[i] = 1.0;
  return true;
}

// The simplex holds n^2 + n doubles.
bool CountOK(long n) { return ParamCountOK(kTable, n, 30000L); }

int ParamtableSA_TABCREATE(SA* t, long n) {
  // The count is checked before Release, so a refused count leaves the existing table as it was.
  if (!CountOK(n)) return 0;
  Release(t);
  return Allocate(t, static_cast<int>(n)) ? 1 : 0;
}

bool Allocated(const SA* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }

// min, max and the search coordinates of parameter p from its type, centre
// and range (multiplicative parameters are searched as logarithms).
void PlaceParam(SA* t, int p) {
  // This must come first, because the real limits below are derived from min and max.
  SetParamInterval(t, p, t->center[p]);
  if (t->type[p] == 0) {
    t->realcenter[p] = t->center[p];
    t->realrange[p] = t->range[p];
    t->realmin[p] = t->min[p];
    t->realmax[p] = t->max[p];
  } else {
    // The simplex, test_point and partial_sum all hold these logarithms; get_next_parameter_set
    // applies exp on the way out to current. Centre, range and limits must be positive for the
    // logarithms to be finite.
    t->realcenter[p] = std::log(t->center[p]);
    t->realrange[p] = std::log(t->range[p]);
    t->realmin[p] = std::log(t->min[p]);
    t->realmax[p] = std::log(t->max[p]);
  }
}

// Brings a coordinate into the box by whole box widths, as if stepping one
// width at a time; a box without a finite positive width takes its lower end.
double Wrap(const SA* t, int i, double x) {
  double lo = t->realmin[i], hi = t->realmax[i];
  double w = hi - lo;
  // Written as a negated comparison so that a NaN width is caught too. If the lower end is itself
  // infinite, as log(0) is, the centre is returned instead.
  if (!(w > 0.0) || !std::isfinite(w)) return std::isfinite(lo) ? lo : t->realcenter[i];
  if (!std::isfinite(x)) return t->realcenter[i];
  if (x < lo) {
    double k = std::ceil((lo - x) / w);
    // Far outside the box, adding w could be too small to change x and the loop would not end, so
    // a million widths or more are crossed with one multiplication.
    if (k < 1e6) {
      while (x < lo) x += w;
    } else {
      x += k * w;
    }
  }
  if (x > hi) {
    double k = std::ceil((x - hi) / w);
    if (k < 1e6) {
      while (x > hi) x -= w;
    } else {
      x -= k * w;
    }
  }
  return x;
}

int Dimension(const SA* t) { return t->num_params_to_search; }

// Adds up all d + 1 points, the worst included, for the searched coordinates. calc_point takes the
// worst point out again through its second coefficient.
void calc_partial_sums(SA* t) {
  int d = Dimension(t);
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double s = 0.0;
    for (int j = 0; j <= d; ++j) s += t->simplex[j][i];
    t->partial_sum[i] = s;
  }
}

void get_next_parameter_set(SA* t) {
  // In states 0 and 5 the simplex points themselves are being measured, one per call; in the
  // others the trial in test_point is. Callers must therefore set state before calling when the
  // source changes.
  const double* src = (t->state == 0 || t->state == 5) ? t->simplex[t->next_index] : t->test_point;
  for (int i = 0; i < t->num_params; ++i) t->current[i] = t->type[i] ? std::exp(src[i]) : src[i];
}

// Ranks the points by their matches plus a random amount scaled by the temperature, so a worse
// point can rank as better while T is high. At T = 0 the plain matches decide. Reads z[0] and z[1]
// unconditionally, so it needs d >= 1.
void calc_ranks(SA* t) {
  StepState& s = Step(t);
  int d = Dimension(t);
  double T = t->temperature;
  std::vector<double> z(static_cast<size_t>(d + 1));
  // The logarithm of a draw between 0 and 1 is negative, so stored points are made to look worse
  // here, while evaluate_match makes a new trial look better. That bias lets some uphill moves
  // through.
  for (int j = 0; j <= d; ++j) z[static_cast<size_t>(j)] = t->simplex_match[j] - T * std::log(Draw());
  int lo, hi;
  if (z[0] > z[1]) {
    lo = 1;
    hi = 0;
  } else {
    lo = 0;
    hi = 1;
  }
  double zlo = z[static_cast<size_t>(lo)], zhi = z[static_cast<size_t>(hi)], zsecond = zlo;
  // One pass keeps lowest, highest and second highest. For z = 3, 1, 2 the start is lo = 1, hi =
  // 0, zsecond = 1; the third value lies between them and raises zsecond to 2.
  for (int j = 2; j <= d; ++j) {
    double zj = z[static_cast<size_t>(j)];
    if (zj <= zlo) {
      lo = j;
      zlo = zj;
    } else if (zj > zhi) {
      // The old highest becomes second highest, so it has to be saved before zhi is overwritten.
      zsecond = zhi;
      hi = j;
      zhi = zj;
    } else if (zj > zsecond) {
      zsecond = zj;
    }
  }
  s.best_index = lo;
  s.worst_index = hi;
  s.best_match = zlo;
  s.second_worst_match = zsecond;
  s.worst_match = zhi;
}

// Puts the trial on the line through point h and the centroid of the other points, at f times h's
// distance from that centroid: -1 reflects, 0.5 contracts and 2 expands. Recomputing the sums on
// each call means evaluate_match and Shrink need not keep them current.
void calc_point(SA* t, int h, double f) {
  calc_partial_sums(t);
  int d = Dimension(t);
  // For d = 2 and f = -1, a = 1 and b = 2. With coordinates 0, 2, 4 and h at 4, the sum 6 gives 6
  // - 8 = -2, the mirror image of 4 about the others' mean of 1.
  double a = (1.0 - f) / d, b = a - f;
  for (int i = 0; i < t->num_params; ++i) {
    if (t->search[i]) t->test_point[i] = Wrap(t, i, t->partial_sum[i] * a - t->simplex[h][i] * b);
    else t->test_point[i] = t->realcenter[i];
  }
}

// Compares the trial, lowered by a random amount, with the worst point and lets it take that
// point's place if lower. The value returned is the fluctuating one, which the caller compares
// with the ranking.
double evaluate_match(SA* t, double y) {
  StepState& s = Step(t);
  double tr = y + t->temperature * std::log(Draw());
  if (s.worst_match > tr) {
    std::memcpy(t->simplex[s.worst_index], t->test_point, sizeof(double) * static_cast<size_t>(t->num_params));
    // The simplex keeps the measured match y, while worst_match keeps the fluctuating tr; storing
    // tr in the simplex would carry the noise into later rankings.
    t->simplex_match[s.worst_index] = y;
    s.worst_match = tr;
  }
  return tr;
}

// Begins a new simplex step: rank, reflect the worst point, and leave the reflection in current to
// be simulated.
void RankAndReflect(SA* t) {
  // Arriving from state 0 or 5, get_next_parameter_set would still read a simplex row. State 1
  // makes it take test_point, and is replaced by 2 before returning.
  t->state = 1;
  calc_ranks(t);
  calc_point(t, Step(t).worst_index, -1.0);
  get_next_parameter_set(t);
  t->state = 2;
}

// Moves the points other than the best halfway towards it: with the best at 0, a coordinate of 4
// becomes 2. Their stored matches then belong to the old positions, which is why state 5 measures
// them again.
void Shrink(SA* t) {
  int d = Dimension(t), b = Step(t).best_index;
  for (int j = 0; j <= d; ++j) {
    if (j == b) continue;
    for (int i = 0; i < t->num_params; ++i)
      if (t->search[i]) t->simplex[j][i] = (t->simplex[j][i] + t->simplex[b][i]) * 0.5;
  }
}

// The step's indices must name simplex points before it runs.
bool StepIndicesOK(const SA* t) {
  int d = t->num_params_to_search;
  // An element without an entry is judged by the defaults, both indices 0, so this check adds
  // nothing to the map.
  const StepState& s = step_states.count(t) ? step_states.at(t) : StepState{};
  return d >= 1 && d <= t->num_params && t->next_index >= 0 && t->next_index <= d && s.best_index >= 0 &&
         s.best_index <= d && s.worst_index >= 0 && s.worst_index <= d;
}

// On entry current_match belongs to the parameter set issued last, and state tells what that was:
// 0 a point of the starting simplex, 2 a reflection, 3 an expansion, 4 a contraction, 5 a point
// moved by Shrink. On return current holds the next set to simulate.
void ParamtableSA_UPDATE_PARAMS(SA* t) {
  // References into an unordered_map survive rehashing, so s stays valid and sees what calc_ranks
  // and evaluate_match write through Step.
  StepState& s = Step(t);
  double y = t->current_match;
  int d = Dimension(t);
  switch (t->state) {
    case 0:
      t->simplex_match[t->next_index] = y;
      if (t->next_index < d) {
        ++t->next_index;
        get_next_parameter_set(t);
      } else {
        RankAndReflect(t);
      }
      break;
    case 2: {
      double tr = evaluate_match(t, y);
      // As good as the best point: the reflection has normally replaced the worst point already,
      // so factor 2 from that row goes further in the same direction.
      if (tr <= s.best_match) {
        calc_point(t, s.worst_index, 2.0);
        get_next_parameter_set(t);
        t->state = 3;
      } else if (tr >= s.second_worst_match) {
        // Taken after evaluate_match, so it is the reflection's value if that was accepted and the
        // old worst value otherwise. The contraction has to beat it.
        s.temp_match = s.worst_match;
        calc_point(t, s.worst_index, 0.5);
        get_next_parameter_set(t);
        t->state = 4;
      } else {
        RankAndReflect(t);
      }
      break;
    }
    case 3:
      evaluate_match(t, y);
      RankAndReflect(t);
      break;
    case 4: {
      double tr = evaluate_match(t, y);
      // The contraction did not improve on the worst point, so the whole simplex is shrunk towards
      // the best one and measured again.
      if (tr >= s.temp_match) {
        Shrink(t);
        t->state = 5;
        // The best point did not move and its match still holds, so it is skipped. With d = 3 and
        // best_index 1, the points measured are 0, 2 and 3.
        t->next_index = s.best_index == 0 ? 1 : 0;
        get_next_parameter_set(t);
      } else {
        RankAndReflect(t);
      }
      break;
    }
    case 5:
      t->simplex_match[t->next_index] = y;
      if (t->next_index >= d) {
        RankAndReflect(t);
        break;
      }
      ++t->next_index;
      if (t->next_index == s.best_index) {
        // When the best point is the last row there is nothing left to measure after skipping it,
        // so the next step begins at once.
        if (t->next_index == d) {
          RankAndReflect(t);
          break;
        }
        ++t->next_index;
      }
      get_next_parameter_set(t);
      break;
    default:
      break;
  }
}

// Puts the best parameters found so far back into the simplex in place of the point with the
// highest match, unless the lowest match is already within tolerance of best_match.
int ParamtableSA_RESTART(SA* t) {
  if (!t->alloced) {
    ParamError("paramtableSA: RESTART: must create tables with TABCREATE\n"
               "                       before calling this action!");
    return 0;
  }
  int d = Dimension(t);
  // An unusable dimension becomes -1, so the loop below reads nothing and the error that follows
  // is reported.
  if (d < 0 || d > t->num_params) d = -1;
  double lo = 1e30, hi = -1e30;
  int ilo = -1, ihi = -1;
  for (int j = 0; j <= d; ++j) {
    if (t->simplex_match[j] < lo) {
      lo = t->simplex_match[j];
      ilo = j;
    }
    if (t->simplex_match[j] > hi) {
      hi = t->simplex_match[j];
      ihi = j;
    }
  }
  // An index stays -1 if no match passed the comparisons, for instance when all of them are NaN.
  if (ilo < 0 || ihi < 0) {
    ParamError("paramtableSA: RESTART: simplex_matches are incorrect!");
    return 0;
  }
  if (std::fabs(lo - t->best_match) <= t->tolerance) return 1;
  // With matches 5, 9, 7, best_match 3 and tolerance 0.1, row 1 is overwritten. The values in best
  // are in real units, so multiplicative ones go back to logarithms.
  for (int j = 0; j < t->num_params; ++j) t->simplex[ihi][j] = t->type[j] ? std::log(t->best[j]) : t->best[j];
  t->simplex_match[ihi] = t->best_match;
  return 1;
}

// Sets done only once the temperature has fallen to testtemp. From there, either the matches have
// converged or too many iterations have passed without a new best.
void is_search_done(SA* t) {
  if (t->temperature > t->testtemp) {
    t->done = 0;
    return;
  }
  double lo = 1e30, hi = -1e30;
  for (int j = 0; j <= Dimension(t); ++j) {
    lo = std::fmin(lo, t->simplex_match[j]);
    hi = std::fmax(hi, t->simplex_match[j]);
  }
  double spread = std::fabs(lo - hi);
  if (spread <= t->tolerance) {
    // The simplex has converged, but away from the best point found. That point is put back and
    // the search goes on.
    if (std::fabs(lo - t->best_match) > t->tolerance) {
      ParamtableSA_RESTART(t);
      t->done = 0;
    } else {
      t->done = 1;
    }
    return;
  }
  // With stop_after 100 and the best found at iteration 40, done becomes 1 at iteration 140. A
  // stop_after of 0 turns this test off.
  t->done = (t->stop_after > 0 && std::abs(t->iteration_number - t->best_match_iteration) >= t->stop_after) ? 1 : 0;
}

// Starts the step from point 0 after the simplex has been built.
void StartStep(SA* t) {
  calc_partial_sums(t);
  // state and next_index must be set before get_next_parameter_set, which uses them to pick row 0.
  t->state = 0;
  t->temperature = t->inittemp;
  t->next_index = 0;
  // A high starting value lets the first ordinary match become the best. Until then best holds
  // point 0.
  t->best_match = 1e10;
  get_next_parameter_set(t);
  std::memcpy(t->best, t->current, sizeof(double) * static_cast<size_t>(t->num_params));
}

// Builds the starting simplex: point 0 at the centre, or at random in the box, and one further
// point per searched parameter, displaced along that parameter alone.
int ParamtableSA_INITSEARCH(SA* t, bool random) {
  if (!t->alloced) {
    ParamError("paramtableSA: INITSEARCH: must create tables with TABCREATE\n"
               "                          before calling this action!");
    return 0;
  }
  // Before a search next_index counts the initparamSA calls; StartStep then sets it to 0 and
  // reuses it as a simplex row.
  if (t->next_index != t->num_params) {
    ParamError("paramtableSA: INITSEARCH: must initialize all parameters\n"
               "                          using initparamSA before calling this action!");
    return 0;
  }
  int n = t->num_params, d = 0;
  for (int i = 0; i < n; ++i)
    if (t->search[i]) ++d;
  t->num_params_to_search = d;
  if (n <= 0 || d < 2) {
    ParamError("paramtableSA: INITSEARCH: need to search over at least two parameters!");
    return 0;
  }
  for (int j = 0; j <= d; ++j) {
    std::memset(t->simplex[j], 0, sizeof(double) * static_cast<size_t>(n));
    t->simplex_match[j] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    t->simplex[0][i] = t->realcenter[i];
    if (random && t->search[i]) t->simplex[0][i] = t->realmin[i] + Draw() * (t->realmax[i] - t->realmin[i]);
  }
  int l = -1;
  for (int k = 1; k <= d; ++k) {
    // Advances l to the next searched parameter. With flags 1, 0, 1, point 1 moves parameter 0 and
    // point 2 moves parameter 2. Since d was counted from the same flags, l stays below n.
    do ++l;
    while (l < n && !t->search[l]);
    std::memcpy(t->simplex[k], t->simplex[0], sizeof(double) * static_cast<size_t>(n));
    t->simplex[k][l] = Wrap(t, l, t->simplex[0][l] + t->scale * t->scalemod[l]);
  }
  double w = t->simplex_init_noise;
  for (int k = 1; k <= d; ++k)
    for (int m = 0; m < n; ++m) {
      if (!t->search[m]) continue;
      double u = Draw();
      // Blends each point with a random one in the box: 0 keeps the regular simplex, 1 makes it
      // fully random. With w = 0.25, a value of 4 and a random 8 give 5.
      t->simplex[k][m] = (1.0 - w) * t->simplex[k][m] + w * (t->realmin[m] + u * (t->realmax[m] - t->realmin[m]));
    }
  StartStep(t);
  step_states[t] = StepState{};
  return 1;
}

// Builds a new simplex around the best parameters, with a random fraction of the usual offset on
// each axis. The rows must be filled before StartStep, which resets best_match and overwrites
// best.
int ParamtableSA_RESTART2(SA* t) {
  if (!t->alloced) {
    ParamError("paramtableSA: RESTART2: must create tables with TABCREATE\n"
               "                        before calling this action!");
    return 0;
  }
  if (t->next_index != t->num_params) {
    ParamError("paramtableSA: RESTART2: must initialize all parameters\n"
               "                        using initparSA before calling this action!");
    return 0;
  }
  int n = t->num_params, d = Dimension(t);
  if (d < 1 || d > n) {
    ParamError("paramtableSA: RESTART2: tried to choose a non-existent parameter!");
    return 0;
  }
  for (int i = 0; i < n; ++i) t->simplex[0][i] = t->type[i] ? std::log(t->best[i]) : t->best[i];
  int l = -1;
  for (int k = 1; k <= d; ++k) {
    do ++l;
    while (l < n && !t->search[l]);
    // Here d comes from the record and is not recounted, so there may be fewer flags set than d,
    // and l can run past the last parameter.
    if (l >= n) {
      ParamError("paramtableSA: RESTART2: tried to choose a non-existent parameter!");
      return 0;
    }
    std::memcpy(t->simplex[k], t->simplex[0], sizeof(double) * static_cast<size_t>(n));
    t->simplex[k][l] = Wrap(t, l, t->simplex[0][l] + t->scale * t->scalemod[l] * Draw());
  }
  StartStep(t);
  return 1;
}

// Reports each bad setting and carries on, so one CHECK may print several messages; the action
// returns 1 regardless.
void Check(SA* t) {
  if (t->iterations_per_temp <= 0) ParamError("paramtableSA: iterations_per_temp must be >= 1!");
  if (t->temperature < 0) ParamError("paramtableSA: temperature must be >= 0.0!");
  if (t->inittemp < 0) ParamError("paramtableSA: inittemp must be >= 0.0!");
  if (t->annealing_method < 0 || t->annealing_method > 2) ParamError("paramtableSA: nealing_method must be 0, 1, or 2!");
  if (t->max_iterations < 0) ParamError("paramtableSA: max_iterations must be > 0!");
  if (t->annealing_rate < 0) ParamError("paramtableSA: nealing_rate must be >= 0.0 and < 1.0!");
  if (t->testtemp < 0) ParamError("paramtableSA: testtemp must be >= 0.0!");
  if (t->tolerance < 0) ParamError("paramtableSA: tolerance must be >= 0.0!");
  if (t->stop_after < 0) ParamError("paramtableSA: stop_after must be >= 0!");
  if (t->restart_every < 0) ParamError("paramtableSA: restart_every must be >= 0!");
  if (t->num_params < 0) ParamError("paramtableSA: number of parameters must be >= 0!");
  if (t->num_params_to_search < 2) ParamError("paramtableSA: number of parameters searched over must be at least 2!");
  if (t->alloced)
    for (int i = 0; i < t->num_params; ++i)
      if (t->type[i] != 0 && t->type[i] != 1) ParamError("paramtableSA: pe field %d must be 0 or 1!\n", i);
  if (t->simplex_init_noise < 0 || t->simplex_init_noise > 1)
    ParamError("paramtableSA: simplex_init_noise must be in (0, 1)!");
  if (t->scale < 0) ParamError("paramtableSA: scale must be >= 0.0!");
}

// The state file: the fields in their fixed order, then a tail that the
// older layout lacked (the match of point n, all of scale and the step
// state), marked so that files without it still read.
constexpr char kTailMark[4] = {'S', 'A', 'v', '2'};
// The mark, the last match, scale, two indices and four doubles: 60 bytes in all.
constexpr unsigned long long kTailBytes = 4 + 8 + 8 + 2 * 4 + 4 * 8;

// Together with kTailBytes this tells the two layouts apart by size. For n = 2 it gives 556 bytes,
// or 616 with the tail. The square term comes from the simplex, n + 1 rows of n doubles.
unsigned long long BaseSize(unsigned long long n) { return 114 + 205 * n + 8 * n * n; }

// The state file: a head of the search's settings and counts, the arrays,
// matches and simplex, then a tail of the step's own values; head and
// body in this order for SAVE and RESTORE alike.
template <class IO>
bool StateHead(IO& io, SA* t) {
  // The same expression writes or reads depending on IO, so changing the order or width of a field
  // changes the file format, and BaseSize must follow.
  return io.field(t->iteration_number) && io.field(t->iterations_per_temp) && io.field(t->temperature) &&
         io.field(t->inittemp) && io.field(t->annealing_method) && io.field(t->max_iterations) &&
         io.field(t->annealing_rate) && io.field(t->testtemp) && io.field(t->tolerance) && io.field(t->stop_after) &&
         io.field(t->done) && io.field(t->restart_every) && io.field(t->state) && io.field(t->num_params) &&
         io.field(t->num_params_to_search);
}
template <class IO>
bool StateBody(IO& io, SA* t, int n) {
  bool ok = io.items(t->search, n) && io.items(t->type, n) && io.items(t->center, n) && io.items(t->range, n) &&
            io.items(t->min, n) && io.items(t->max, n) && io.labels(t->label, n, PARAM_LABEL_SIZE) &&
            io.items(t->realcenter, n) && io.items(t->realrange, n) && io.items(t->realmin, n) &&
            io.items(t->realmax, n) && io.items(t->best, n) && io.field(t->best_match) &&
            io.field(t->best_match_iteration) && io.field(t->new_best_match) && io.items(t->current, n) &&
            io.field(t->current_match) && io.field(t->next_index) && io.field(t->simplex_init_noise);
  // All n + 1 allocated rows are stored, even when fewer parameters are searched, so the size
  // depends on n alone.
  for (int j = 0; ok && j <= n; ++j) ok = io.items(t->simplex[j], n);
  // The first 4 bytes of scale only, as the format has always held them.
  return ok && io.items(t->simplex_match, n) && io.items(t->partial_sum, n) && io.items(t->test_point, n) &&
         io.bytes(&t->scale, 4) && io.items(t->scalemod, n);
}

int ParamtableSA_SAVE(SA* t, const char* file) {
  if (!Allocated(t, "SAVE")) return 0;
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  int n = t->num_params;
  StateWriter w(f);
  StateHead(w, t);
  StateBody(w, t, n);
  const StepState s = step_states.count(t) ? step_states.at(t) : StepState{};
  // The order from here on must match the reads in ParamtableSA_RESTORE, and the total must equal
  // kTailBytes.
  w.raw(kTailMark, 1, 4);
  w.put(t->simplex_match[n]);
  w.put(t->scale);
  w.put(s.best_index);
  w.put(s.worst_index);
  w.put(s.best_match);
  w.put(s.second_worst_match);
  w.put(s.worst_match);
  w.put(s.temp_match);
  return ParamFinishSave(kTable, &w);
}

// Reads into a separate record and passes it to ParamRestoreEnd together with the outcome; the
// step state of t is replaced only after that succeeds.
int ParamtableSA_RESTORE(SA* t, const char* file) {
  StateReader in;
  SA s;
  if (!ParamRestoreBegin(kTable, file, *t, &s, &in, NullArrays, StateHead<StateReader>)) return 0;
  int n = s.num_params;
  if (!CountOK(n)) return 0;
  unsigned long long base = BaseSize(static_cast<unsigned long long>(n));
  bool tail = in.size() == base + kTailBytes;
  if (in.size() != base && !tail) return ParamStateSizeWrong(kTable, file, n);
  if (!Allocate(&s, n)) return 0;
  bool ok = StateBody(in, &s, n);
  // Keeps its defaults when the file has no tail.
  StepState step;
  if (ok && tail) {
    char mark[4];
    ok = in.raw(mark, 4) && std::memcmp(mark, kTailMark, 4) == 0 && in.get(&s.simplex_match[n]) &&
         in.get(&s.scale) && in.get(&step.best_index) && in.get(&step.worst_index) && in.get(&step.best_match) &&
         in.get(&step.second_worst_match) && in.get(&step.worst_match) && in.get(&step.temp_match);
  }
  int d = s.num_params_to_search;
  // These values are used as row numbers in a simplex with rows 0 to n, so anything outside that
  // range makes the restore fail.
  if (ok && (d < 0 || d > n || s.next_index < 0 || s.next_index > n || step.best_index < 0 || step.best_index > n ||
             step.worst_index < 0 || step.worst_index > n))
    ok = false;
  if (!ParamRestoreEnd(kTable, file, t, s, ok, Release)) return 0;
  step_states[t] = step;
  return 1;
}

void Report(const SA* t, FILE* f) {
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
  std::fprintf(f, "Parameter table data:\n%s\n", std::string(71, '-').c_str());
  std::fprintf(f, "Iteration number: %d\n", t->iteration_number);
  std::fprintf(f, "Temperature: %f\n", t->temperature);
  std::fprintf(f, "Number of parameters: %d\n", t->num_params);
  std::fprintf(f, "\nParam  Varied?  Type  Range      Best                       Label\n");
  std::fprintf(f, "-----  -------  ----  -----      ----                       -----\n\n");
  for (int i = 0; i < t->num_params; ++i) {
    std::fprintf(f, "%-5d  ", i);
    std::fprintf(f, "%s      ", t->search[i] ? "YES" : "NO ");
    std::fprintf(f, "%s  ", t->type[i] ? "mult" : "add ");
    // Twenty significant digits are more than the 17 a double needs to be read back unchanged; the
    // screen displays round the best values to 6.
    std::fprintf(f, "%-8g   %-25.20g  %s\n", t->range[i], t->best[i], t->label[i]);
  }
  std::fprintf(f, "\nBest match so far: %.10g\n", t->best_match);
}

void Display(const SA* t) {
  std::printf("\nBest match so far: %g\n", t->best_match);
  std::printf("Parameter table data:\n%s\n", std::string(71, '-').c_str());
  std::printf("Iteration number: %d\n", t->iteration_number);
  std::printf("Temperature: %f\n", t->temperature);
  std::printf("Number of parameters: %d\n", t->num_params);
  std::printf("\nParam   Varied?    Type    Range    Best              Label\n");
  std::printf("-----   -------    ----    -----    ----              -----\n\n");
  for (int i = 0; i < t->num_params; ++i) {
    std::printf("%-5d   ", i);
    std::printf("%s        ", t->search[i] ? "YES" : "NO ");
    std::printf("%s    ", t->type[i] ? "mult" : "add ");
    std::printf("%-8g   %-15.6g   %s\n", t->range[i], t->best[i], t->label[i]);
  }
  std::printf("Best match so far: %g\n\n", t->best_match);
}

void Display2(const SA* t) {
  std::printf("Best match so far: %g\n", t->best_match);
  std::printf("Parameter table data:\n%s\n", std::string(78, '-').c_str());
  std::printf("Iteration number: %d\n", t->iteration_number);
  std::printf("Temperature: %f\n", t->temperature);
  std::printf("Number of parameters: %d\n", t->num_params);
  std::printf("Param\tType\tRange\t\tCurrent\t\tBest\t\tLabel\n");
  for (int i = 0; i < t->num_params; ++i)
    std::printf("%d\t%d\t%g\t\t%-10.6g\t%-10.6g\t%s\n", i, t->type[i], t->range[i], t->current[i], t->best[i],
                t->label[i]);
  std::printf("Match of current point: %g\n", t->current_match);
  std::printf("Best match so far: %g\n", t->best_match);
}

// Clears the pointers in the target first, then gives it arrays of its own, so that the two
// elements do not share storage.
int CopyTable(SA* from, SA* to) {
  NullArrays(to);
  if (!from->alloced) return 1;
  int n = from->num_params;
  if (!Allocate(to, n)) return 0;
  ParamCopyArrays(to, from, kArrays);
  for (int j = 0; j <= n; ++j) ParamCopy(to->simplex[j], from->simplex[j], n);
  ParamCopy(to->simplex_match, from->simplex_match, n + 1);
  // Copies the step values too, so the new element can carry on in the middle of a simplex step.
  if (step_states.count(from)) step_states[to] = step_states[from];
  return 1;
}


// Runs one iteration in a fixed order: cool, advance the simplex, put the best point back if due,
// count the iteration, then test for the end.
int UpdateAction(SA* t) {
  if (!Allocated(t, "UPDATE_PARAMS")) return 0;
  if (!StepIndicesOK(t)) {
    ParamError("paramtableSA: UPDATE_PARAMS: start the search with INITSEARCH first!");
    return 0;
  }
  if (t->annealing_method == 1 && t->max_iterations <= 0) {
    ParamError("paramtableSA: UPDATE_PARAMS: max_iterations must be > 0 for linear decay!");
    return 0;
  }
  int k = t->iteration_number + 1;
  // Testing iterations_per_temp first avoids a remainder by zero. Method 0 passes through with the
  // temperature unchanged.
  if (t->iterations_per_temp >= 1 && k % t->iterations_per_temp == 0) {
    if (t->annealing_method == 1) {
      // Linear decay from inittemp at the start to 0 after max_iterations.
      double left = 1.0 - static_cast<double>(t->iteration_number) / static_cast<double>(t->max_iterations);
      // With inittemp 10, max_iterations 100 and iteration_number 49, the temperature becomes 5.1.
      // Past max_iterations, fmax holds it at 0.
      t->temperature = t->inittemp * std::fmax(0.0, left);
    } else if (t->annealing_method == 2) {
      t->temperature *= t->annealing_rate;
    }
  }
  ParamtableSA_UPDATE_PARAMS(t);
  // If the restart fails, the action returns before the iteration is counted.
  if (t->restart_every != 0 && k % t->restart_every == 0 && !ParamtableSA_RESTART(t)) return 0;
  // Stored before is_search_done, whose stop_after test includes the iteration just finished.
  t->iteration_number = k;
  is_search_done(t);
  return 1;
}

}  // namespace

int ParamtableSA(Element* element, Action* action) {
  SA* t = static_cast<SA*>(element);
  if (debug > 1) ActionHeader("ParamtableSA", element, action);
  switch (action->type) {
    case CREATE:
      t->alloced = 0;
      step_states.erase(t);
      return 1;
    case CHECK:
      Check(t);
      return 1;
    case SET:
      return ParamRefuseRecount(kTable, action, t->alloced);
    case COPY:
      return CopyTable(t, static_cast<SA*>(action->data));
    case DELETE:
      Release(t);
      step_states.erase(t);
      return 1;
    case TABDELETE:
      Release(t);
      return 1;
    case TABCREATE:
      if (!ParamArgc(action, 1, "paramtableSA: TABCREATE: usage : TABCREATE num_params\n")) return 0;
      t->iteration_number = 0;
      // Makes initparamSA count from zero for the new table.
      t->next_index = 0;
      if (!ParamtableSA_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10))) return 0;
      for (int i = 0; i < t->num_params; ++i) t->search[i] = 1;
      return 1;
    case INITSEARCH:
      return ParamtableSA_INITSEARCH(t, action->argc > 0 && std::strcmp(action->argv[0], "random") == 0);
    case EVALUATE: {
      if (!ParamArgc(action, 1, "paramtableSA: EVALUATE: usage : EVALUATE match")) return 0;
      if (!Allocated(t, "EVALUATE")) return 0;
      double y = Atod(action->argv[0]);
      // UPDATE_PARAMS takes the match from here, so EVALUATE has to run between the simulation and
      // the next UPDATE_PARAMS.
      t->current_match = y;
      // Strictly less, so a tie keeps the earlier best, and a NaN match is not accepted.
      if (y < t->best_match) {
        t->best_match = y;
        t->best_match_iteration = t->iteration_number;
        std::memcpy(t->best, t->current, sizeof(double) * static_cast<size_t>(t->num_params));
        t->new_best_match = 1;
      } else {
        t->new_best_match = 0;
      }
      return 1;
    }
    case UPDATE_PARAMS:
      return UpdateAction(t);
    case RECENTER:
      if (!Allocated(t, "RECENTER")) return 0;
      for (int i = 0; i < t->num_params; ++i) {
        t->center[i] = t->best[i];
        // The limits and logarithms depend on the centre and must be derived again. The simplex
        // itself is not moved.
        PlaceParam(t, i);
      }
      return 1;
    case RESTART:
      return ParamtableSA_RESTART(t);
    case RESTART2:
      return ParamtableSA_RESTART2(t);
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      Display(t);
      return 1;
    case DISPLAY2:
      if (!Allocated(t, "DISPLAY2")) return 0;
      Display2(t);
      return 1;
    case SAVE:
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableSA_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableSA_RESTORE(t, f); });
    case SAVEBEST:
      return ParamSaveBest(kTable, action, t->alloced, [t](FILE* f) { Report(t, f); });
  }
  return ParamInvalidAction(kTable, action);
}

int do_initparamSA(int argc, char** argv) {
  InitParamWords<SA> w;
  if (!ReadInitParam("initparamSA", "paramtableSA", "Element", argc, argv,
                     "path param type range center scalemod label", &w, true))
    return 0;
  const auto [t, p, type, r, c] = w;
  const double s = Atod(optargv[6]);
  if (s < 0.0) {
    ParamError("initparamSA: scalemod must be >= 0!");
    return 0;
  }
  StoreInitParam(t, p, type, r, c, optargv[7]);
  t->center[p] = c;
  t->search[p] = 1;
  PlaceParam(t, static_cast<int>(p));
  // For a multiplicative parameter the offset is chosen so that, at scale 1, it adds s to the
  // centre in real units: c = 100 and s = 50 give log(1.5), and 100 becomes 150.
  t->scalemod[p] = type == 0 ? s : std::log(s / c + 1.0);
  // Counts calls, not distinct parameters; INITSEARCH and RESTART2 compare the result with
  // num_params.
  ++t->next_index;
  return 1;
}

int SetSearchSA(int count, char** words, int all, int not_, int add) {
  SA* t = SearchTable<SA>(words);
  if (!t) return 0;
  // The flags and num_params_to_search must agree: INITSEARCH counts the flags anew, but RESTART2
  // and the simplex steps rely on the stored number.
  return SetSearchFlags(t->search, t->num_params, &t->num_params_to_search, count, words, all, not_, add);
}
