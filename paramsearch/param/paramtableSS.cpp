// paramtableSS: Gaussian steps around the best values found so far, with a
// variance that contracts by a fixed factor and springs back to its upper
// limit when it falls below its lower one.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using SS = paramtableSS_type;
constexpr const char* kTable = "paramtableSS";

// Every array of the record, each num_params items long.
constexpr auto kArrays =
    std::tuple{&SS::search, &SS::type, &SS::range, &SS::min, &SS::max, &SS::current, &SS::best};

// Hands the helper the same kArrays list that allocation, freeing and copying use, so an array
// added to the record needs its entry there to be covered by all four.
void NullArrays(SS* t) { ParamNullArrays(t, kArrays); }

// The alloced flag guards the free, so DELETE or TABDELETE on an element that never had tables
// does nothing and still succeeds.
void Release(SS* t) {
  if (t->alloced) ParamFreeArrays(t, kArrays);
}

// One ok flag covers the whole set of arrays. If it comes back false, Release runs before the
// outcome goes to ParamAllocationOK, whose verdict is returned.
bool Allocate(SS* t, int n) {
  bool ok = true;
  ParamAllocArrays(t, kArrays, n, &ok);
  if (!ok) Release(t);
  return ParamAllocationOK(kTable, n, ok);
}

bool CountOK(long n) { return ParamCountOK(kTable, n, 100000000L); }

int ParamtableSS_TABCREATE(SS* t, long n) {
  // The count is tested before Release, so a refused number leaves the existing table and its
  // values untouched.
  if (!CountOK(n)) return 0;
  Release(t);
  t->num_params = static_cast<int>(n);
  ParamAnnounce(n);
  return Allocate(t, t->num_params) ? 1 : 0;
}

bool Allocated(const SS* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }

// Type 0 marks an additive parameter, whose range is a width and may be 0; other types are
// multiplicative, with a factor of at least 1. Parameters that are not being searched are tested
// too, and the first bad one ends the scan. Both random methods call this before changing a value,
// so a bad range never leaves current half updated.
bool RangesOK(const SS* t, const char* action) {
  for (int i = 0; i < t->num_params; ++i) {
    bool add_bad = t->type[i] == 0 && t->range[i] < 0.0;
    bool mult_bad = t->type[i] != 0 && t->range[i] < 1.0;
    if (add_bad || mult_bad) {
      ParamError("paramtableSS: %s: parameter limits %d are bogus.\n", action, i);
      std::printf(add_bad ? "range[%d] must be >= 0!\n" : "range[%d] must be >= 1.0!\n", i);
      return false;
    }
  }
  return true;
}

// Draws fresh values without using the variance. Additive parameters are spread over min to max,
// while multiplicative ones are spread around best. A parameter with its search flag off keeps its
// current value, and an empty table counts as success.
int ParamtableSS_RANDOMIZE(SS* t) {
  if (!t->alloced) {
    ParamError("paramtableSS: RANDOMIZE: tables must be allocated before randomization.");
    return 0;
  }
  if (t->num_params <= 0) return 1;
  if (!RangesOK(t, "RANDOMIZE")) return 0;
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double u = static_cast<double>(Q_RNG());
    if (t->type[i] == 0) {
      t->current[i] = t->min[i] + u * (t->max[i] - t->min[i]);
    } else {
      // The factor is even in the logarithm, so shrinking is as likely as growing. With range 4, u
      // = 0 gives best / 4, u = 0.5 gives best itself and u = 1 gives best * 4; the result is then
      // held within min and max.
      double lr = std::log(t->range[i]);
      double v = std::exp(u * (lr + lr) - lr) * t->best[i];
      t->current[i] = std::fmin(std::fmax(t->min[i], v), t->max[i]);
    }
  }
  return 1;
}

// Steps start from best, not from current, so repeated calls without an ACCEPT scatter around the
// same centre instead of drifting away.
int ParamtableSS_RANDGAUSSIAN(SS* t) {
  if (!t->alloced) {
    ParamError("paramtableSS: RANDGAUSSIAN: tables must be allocated before randomization.");
    return 0;
  }
  if (t->maxvariance < 1e-8) {
    ParamError("paramtableSS: RANDGAUSSIAN: maximum variance must be > 0!");
    return 0;
  }
  if (t->num_params <= 0) return 1;
  if (!RangesOK(t, "RANDGAUSSIAN")) return 0;
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double v;
    if (t->type[i] == 0) {
      // The spread handed to rangauss is the shared variance times the scale for this kind of
      // parameter. The additive step is then g times range: with best 10, range 2 and g = 0.5 the
      // new value is 11.
      double g = rangauss(0.0f, static_cast<float>(t->variance * t->addvarscale));
      v = t->best[i] + g * t->range[i];
    } else {
      double g = rangauss(0.0f, static_cast<float>(t->variance * t->multvarscale));
      // Here g is an exponent, so steps are symmetric as ratios: with range 2, g = 1 doubles best
      // and g = -1 halves it. A range of 1 always gives best back, and the sign of best is kept.
      v = t->best[i] * std::pow(t->range[i], g);
    }
    // A step beyond a limit lands on that limit, so out-of-range draws pile up at min or max
    // rather than being drawn again.
    t->current[i] = v < t->min[i] ? t->min[i] : std::fmin(v, t->max[i]);
  }
  return 1;
}

// Sets the variance first, then draws with it. With limits 0.1 and 1, contract 0.5 and a start at
// 1, successive calls use 0.5, 0.25 and 0.125; the fourth reaches 0.0625, so it starts a new round
// and draws with 1 again.
int ParamtableSS_UPDATE_PARAMS(SS* t) {
  ++t->iteration_number;
  // A variance found outside the limits, for instance after a limit was changed, is only pulled
  // back to the nearer one. That call neither contracts it nor counts a round.
  if (t->variance > t->maxvariance) {
    t->variance = t->maxvariance;
  } else if (t->variance < t->minvariance) {
    t->variance = t->minvariance;
  } else {
    t->variance *= t->contract;
    if (t->variance < t->minvariance) {
      ++t->round_number;
      t->variance = t->maxvariance;
    }
  }
  return ParamtableSS_RANDGAUSSIAN(t);
}

void Report(const SS* t, FILE* f) {
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
  std::fprintf(f, "Parameter table data:\n%s\n", std::string(71, '-').c_str());
  std::fprintf(f, "Iteration number: %d\n", t->iteration_number);
  std::fprintf(f, "Round number: %d\n", t->round_number);
  std::fprintf(f, "Number of parameters: %d\n", t->num_params);
  std::fprintf(f, "\nParam   Varied?    Type    Range      Best             Label\n");
  std::fprintf(f, "-----   -------    ----    -----      ----             -----\n\n");
  for (int i = 0; i < t->num_params; ++i) {
    std::fprintf(f, "%-5d   ", i);
    std::fprintf(f, "%s        ", t->search[i] ? "YES" : "NO ");
    std::fprintf(f, "%s    ", t->type[i] ? "mult" : "add ");
    std::fprintf(f, "%-8g   %-15.6g  %s\n", t->range[i], t->best[i], t->label[i]);
  }
  std::fprintf(f, "\nVariance: %g\n", t->variance);
  std::fprintf(f, "Minimum variance: %g\n", t->minvariance);
  std::fprintf(f, "Maximum variance: %g\n", t->maxvariance);
  std::fprintf(f, "Scaling factor for additive parameter variances: %g\n", t->addvarscale);
  std::fprintf(f, "Scaling factor for multiplicative parameter variances: %g\n", t->multvarscale);
  std::fprintf(f, "Rate of variance contraction: %g\n", t->contract);
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
}

// The state file: a head of counts, then the arrays and the search's
// settings, in this order for SAVE and RESTORE alike.
template <class IO>
bool StateHead(IO& io, SS* t) {
  // The same templates serve writer and reader, so the order of these calls is the file layout.
  // Moving, adding or dropping a field changes the format for old files and also the size formula
  // in RESTORE.
  return io.field(t->iteration_number) && io.field(t->round_number) && io.field(t->num_params);
}
template <class IO>
bool StateBody(IO& io, SS* t, int n) {
  // The chain stops at the first call that fails, so nothing after it is read or written.
  return io.items(t->search, n) && io.items(t->type, n) && io.items(t->range, n) && io.items(t->min, n) &&
         io.items(t->max, n) && io.items(t->current, n) && io.items(t->best, n) &&
         io.labels(t->label, n, PARAM_LABEL_SIZE - 1) && io.field(t->best_match) && io.field(t->variance) &&
         io.field(t->minvariance) && io.field(t->maxvariance) && io.field(t->addvarscale) &&
         io.field(t->multvarscale) && io.field(t->contract);
}

int ParamtableSS_SAVE(SS* t, const char* file) {
  if (!Allocated(t, "SAVE")) return 0;
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  StateWriter w(f);
  StateHead(w, t);
  StateBody(w, t, t->num_params);
  return ParamFinishSave(kTable, &w);
}

// Everything is read into the local record s, and t goes to ParamRestoreEnd only once the body has
// been tried, along with the result of that read.
int ParamtableSS_RESTORE(SS* t, const char* file) {
  StateReader in;
  SS s;
  if (!ParamRestoreBegin(kTable, file, *t, &s, &in, NullArrays, StateHead<StateReader>)) return 0;
  int n = s.num_params;
  // A negative count as TABCREATE refuses it; the size check refuses the rest.
  if (n < 0 && !CountOK(n)) return 0;
  // The file length must match the count exactly: 2 parameters need 68 + 248 = 316 bytes. Testing
  // this before Allocate keeps a damaged count from asking for huge arrays, and the unsigned long
  // long product cannot overflow for any int count.
  if (68 + 124ull * static_cast<unsigned long long>(n) != in.size()) return ParamStateSizeWrong(kTable, file, n);
  ParamAnnounce(n);
  if (!Allocate(&s, n)) return 0;
  return ParamRestoreEnd(kTable, file, t, s, StateBody(in, &s, n), Release);
}

// The target gets arrays of its own before the values are copied. A source without tables is a
// success that allocates nothing.
int CopyTable(SS* from, SS* to) {
  NullArrays(to);
  if (!from->alloced) return 1;
  if (!Allocate(to, from->num_params)) return 0;
  ParamCopyArrays(to, from, kArrays);
  return 1;
}

// Reports each problem it finds and carries on, so one CHECK can print several messages. The type
// and range tests read the arrays and therefore need alloced; equal variance limits are refused as
// well.
void Check(SS* t) {
  if (t->num_params < 0) ParamError("paramtableSS: CHECK: number of parameters must be >= 0!");
  if (t->alloced) {
    CheckParamTypes("paramtableSS: CHECK", t->type, t->num_params);
    CheckParamRanges("paramtableSS: CHECK", t->type, t->range, t->num_params);
  }
  if (t->minvariance >= t->maxvariance) ParamError("paramtableSS: CHECK: variance limits are incorrect.");
  if (t->minvariance <= 1e-8 || t->maxvariance <= 1e-8 || t->variance <= 1e-8 || t->addvarscale <= 1e-8 ||
      t->multvarscale <= 1e-8)
    ParamError("paramtableSS: CHECK: variance, variance limits and scaling factors must be > 0!");
}


}  // namespace

int ParamtableSS(Element* element, Action* action) {
  SS* t = static_cast<SS*>(element);
  if (debug > 1) ActionHeader("ParamtableSS", element, action);
  switch (action->type) {
    case CREATE:
      t->alloced = 0;
      t->best_match = 1e30;
      return 1;
    case CHECK:
      Check(t);
      return 1;
    case COPY:
      return CopyTable(t, static_cast<SS*>(action->data));
    case DELETE:
    case TABDELETE:
      Release(t);
      return 1;
    case TABCREATE: {
      if (!ParamArgc(action, 1, "paramtableSS: TABCREATE: usage: TABCREATE num_params\n")) return 0;
      if (!ParamtableSS_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10))) return 0;
      // A new table has every parameter switched on for searching until SetSearchSS changes the
      // flags.
      for (int i = 0; i < t->num_params; ++i) t->search[i] = 1;
      return 1;
    }
    case INITSEARCH:
      if (!t->alloced) {
        ParamError("paramtableSS: INITSEARCH: must create tables with TABCREATE\n"
                   "                          before calling this action!");
        return 0;
      }
      t->iteration_number = 0;
      t->round_number = 0;
      if (t->maxvariance <= 1e-8) ParamError("paramtableSS: INITSEARCH: maxvariance must be > 0!");
      // The search opens at the upper limit, but UPDATE_PARAMS contracts before it draws, so the
      // first step already uses maxvariance * contract.
      t->variance = t->maxvariance;
      return 1;
    case RANDOMIZE:
      return ParamtableSS_RANDOMIZE(t);
    case UPDATE_PARAMS:
      // Tested here so that a refused call leaves the iteration count and variance unchanged.
      if (!Allocated(t, "UPDATE_PARAMS")) return 0;
      return ParamtableSS_UPDATE_PARAMS(t);
    case ACCEPT:
      if (!ParamArgc(action, 1, "paramtableSS: ACCEPT: usage: ACCEPT match-value\n")) return 0;
      if (!Allocated(t, "ACCEPT")) return 0;
      // The match value is stored without comparing it to the previous one; deciding whether a
      // result is better is left to the caller. All of current becomes the new centre, including
      // parameters that are not searched.
      t->best_match = Atod(action->argv[0]);
      for (int i = 0; i < t->num_params; ++i) t->best[i] = t->current[i];
      return 1;
    case RECENTER:
      if (!Allocated(t, "RECENTER")) return 0;
      // Parameters left out of the search keep their old interval.
      for (int i = 0; i < t->num_params; ++i)
        if (t->search[i]) SetParamInterval(t, i, t->best[i]);
      return 1;
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      Report(t, stdout);
      std::printf("\n");
      return 1;
    case SAVE:
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableSS_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableSS_RESTORE(t, f); });
    case SAVEBEST:
      return ParamSaveBest(kTable, action, t->alloced, [t](FILE* f) { Report(t, f); });
  }
  return ParamInvalidAction(kTable, action);
}

int do_initparamSS(int argc, char** argv) {
  InitParamWords<SS> w;
  if (!ReadInitParam("initparamSS", "paramtableSS", "Element", argc, argv, "path param type range center label", &w))
    return 0;
  StoreInitParam(w.t, w.param, w.type, w.range, w.center, optargv[6]);
  // Both arrays take the centre, so Gaussian steps have a starting point before the first ACCEPT.
  w.t->best[w.param] = w.t->current[w.param] = w.center;
  return 1;
}

int SetSearchSS(int count, char** words, int all, int not_, int add) {
  SS* t = SearchTable<SS>(words);
  if (!t) return 0;
  return SetSearchFlags(t->search, t->num_params, nullptr, count, words, all, not_, add);
}
