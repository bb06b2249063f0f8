// paramtableBF: a walk over a regular grid around each searched parameter's
// centre, one point per simulation, in odometer order (the searched
// parameter with the lowest index is the fastest digit).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using BF = paramtableBF_type;
// This name goes to the shared helpers, which use it for messages and, through the state-file
// routines, to identify the kind of table.
constexpr const char* kTable = "paramtableBF";

// Every array of the record, each num_params items long.
constexpr auto kArrays = std::tuple{&BF::search,           &BF::type,         &BF::range,
                                    &BF::min,              &BF::max,          &BF::current,
                                    &BF::best,             &BF::orig,         &BF::search_divisions,
                                    &BF::search_rangemod,  &BF::search_count, &BF::search_range};

void NullArrays(BF* t) { ParamNullArrays(t, kArrays); }

// A table without arrays is left alone, so deletion and re-creation may call this whether or not
// TABCREATE has run. It relies on CREATE having cleared alloced.
void Release(BF* t) {
  if (t->alloced) ParamFreeArrays(t, kArrays);
}

// The ok flag collects the outcome over all the arrays, so one failed allocation gives up the
// whole set instead of leaving a table that is partly usable.
bool Allocate(BF* t, int n) {
  bool ok = true;
  ParamAllocArrays(t, kArrays, n, &ok);
  if (!ok) Release(t);
  return ParamAllocationOK(kTable, n, ok);
}

bool CountOK(long n) { return ParamCountOK(kTable, n, 100000000L); }

// The count is tested before anything is released, so a refused count leaves the old table as it
// was. Release also runs while num_params still holds the old count; keep the new count after it.
int ParamtableBF_TABCREATE(BF* t, long n) {
  if (!CountOK(n)) return 0;
  Release(t);
  t->num_params = static_cast<int>(n);
  ParamAnnounce(n);
  return Allocate(t, t->num_params) ? 1 : 0;
}

bool Allocated(const BF* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }

// The digit 0 point of a grid axis. With centre 10 and search_range 2, an additive parameter
// starts at 10 - 2 = 8 and a multiplicative one at 10 / 2 = 5.
double LowerEnd(const BF* t, int i) {
  return t->type[i] ? t->orig[i] / t->search_range[i] : t->orig[i] - t->search_range[i];
}

// Maps digit k, from 0 to N - 1, to a value, both ends included. With centre 10, search_range 2
// and N = 5, an additive parameter takes 8, 9, 10, 11, 12. A multiplicative one is spaced evenly
// in the logarithm: with N = 3 it takes 5, 10, 20. That branch needs a positive centre and factor.
double GridValue(const BF* t, int i, int k) {
  double c = t->orig[i], s = t->search_range[i];
  int N = t->search_divisions[i];
  // A single division has no spacing, and N - 1 would be a zero divisor, so the axis stays at its
  // lower end rather than at its centre.
  if (N <= 1) return LowerEnd(t, i);
  if (t->type[i] == 0) return c - s + k * (2.0 * s / (N - 1));
  return std::exp(std::log(c) - std::log(s) + k * (2.0 * std::log(s) / (N - 1)));
}

// Sets up a new walk from the triplets and puts the table on the first grid point. UPDATE_PARAMS
// therefore moves on to the second point, and the first has to be simulated before it is called.
int ParamtableBF_INITSEARCH(BF* t, int argc, char** argv) {
  if (argc == 0 || argc % 3 != 0) {
    ParamError("paramtableBF: INITSEARCH: argument list must be in the form of\n"
               "  <param_number> <npts> <scale> triplets!");
    return 0;
  }
  if (argc / 3 > t->num_params) {
    ParamError("paramtableBF: INITSEARCH: %d triplets for %d parameters!\n", argc / 3, t->num_params);
    return 0;
  }
  // All parameter numbers are checked in a pass of their own, so a bad number in a later triplet
  // is refused before any search flag has changed.
  for (int k = 0; k < argc; k += 3) {
    long p = std::strtol(argv[k], nullptr, 10);
    if (p < 0 || p >= t->num_params) {
      ParamError("paramtableBF: INITSEARCH: parameter number %ld is out of range!\n", p);
      return 0;
    }
  }
  // The triplets replace the earlier selection: a parameter not named in them stays fixed at its
  // centre during the walk. If a number is named twice, the later triplet wins.
  for (int i = 0; i < t->num_params; ++i) t->search[i] = 0;
  for (int k = 0; k < argc; k += 3) {
    long p = std::strtol(argv[k], nullptr, 10);
    t->search[p] = 1;
    t->search_divisions[p] = static_cast<int>(std::strtol(argv[k + 1], nullptr, 10));
    t->search_rangemod[p] = Atod(argv[k + 2]);
  }
  for (int i = 0; i < t->num_params; ++i) {
    // The modifier shrinks the range in the parameter's own terms. With range 4 and modifier 0.5,
    // an additive parameter covers 4 * 0.5 = 2 to each side, and a multiplicative one a factor of
    // 4^0.5 = 2. A modifier of 1 keeps the full range.
    t->search_range[i] = t->type[i] ? std::pow(t->range[i], t->search_rangemod[i]) : t->range[i] * t->search_rangemod[i];
    t->current[i] = t->best[i] = t->orig[i];
  }
  // LowerEnd reads search_range, so this has to follow the loop that computes it. The values set
  // here match the zero digits set next.
  for (int i = 0; i < t->num_params; ++i)
    if (t->search[i]) t->current[i] = LowerEnd(t, i);
  for (int i = 0; i < t->num_params; ++i) t->search_count[i] = 0;
  // The walk counts from 0 again, which also drops the increment the action handler made just
  // before this call.
  t->iteration_number = 0;
  t->done = 0;
  // A starting value far above ordinary matches, so that the old best does not compete with the
  // new walk.
  t->best_match = 1e30;
  return 1;
}

// Adds one to the odometer. With divisions 3 and 2 the digits run (0,0), (1,0), (2,0), (0,1),
// (1,1), (2,1): five calls after INITSEARCH reach the last point and the sixth sets done. The
// result is 1 in either case, so the end of the walk shows in done, not in the return value.
int ParamtableBF_UPDATE_PARAMS(BF* t) {
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    ++t->search_count[i];
    if (t->search_count[i] < t->search_divisions[i]) {
      // Slower digits keep their values, so just this parameter and the faster ones reset before
      // it differ from the previous point.
      t->current[i] = GridValue(t, i, t->search_count[i]);
      return 1;
    }
    // This digit is used up: it returns to its lower end and the loop carries into the next
    // searched parameter. An axis with one division carries on each call.
    t->search_count[i] = 0;
    t->current[i] = LowerEnd(t, i);
  }
  // Each searched digit has wrapped, so current is back at the first grid point and needs no
  // further simulation. With nothing searched, the first call ends here.
  t->done = 1;
  return 1;
}

// Reports problems through ParamError without returning a result, and the CHECK action answers 1
// regardless. The arrays are read only once alloced confirms that they exist.
void Check(BF* t) {
  if (t->num_params < 0) ParamError("paramtableBF: number of parameters must be >= 0!");
  if (!t->alloced) return;
  CheckParamTypes(kTable, t->type, t->num_params);
  for (int i = 0; i < t->num_params; ++i) {
    if (t->search_divisions[i] <= 0) ParamError("paramtableBF: search_divisions[%d] must be > 0!\n", i);
    if (t->search_rangemod[i] <= 0.0 || t->search_rangemod[i] > 1.0)
      ParamError("paramtableBF: search_rangemod[i] must be in range (0,1)!");
  }
  CheckParamRanges(kTable, t->type, t->range, t->num_params);
}

// The state file: a head of counts, then the arrays and matches, in this
// order for SAVE and RESTORE alike.
template <class IO>
bool StateHead(IO& io, BF* t) {
  // Kept apart from the body because RESTORE needs num_params before it can allocate the arrays
  // that the body fills.
  return io.field(t->iteration_number) && io.field(t->num_params) && io.field(t->num_params_to_search);
}
template <class IO>
bool StateBody(IO& io, BF* t, int n) {
  // The chain stops at the first item that fails. Adding, removing or resizing an item changes the
  // file format and the byte count that RESTORE tests.
  return io.items(t->search, n) && io.items(t->type, n) && io.items(t->range, n) && io.items(t->min, n) &&
         io.items(t->max, n) && io.labels(t->label, n, PARAM_LABEL_SIZE - 1) && io.items(t->current, n) &&
         io.field(t->current_match) && io.items(t->best, n) && io.field(t->best_match) && io.items(t->orig, n) &&
         io.items(t->search_divisions, n) && io.items(t->search_rangemod, n) && io.items(t->search_count, n) &&
         io.items(t->search_range, n);
}

// The results of the two state calls are not looked at here; the writer is handed to
// ParamFinishSave, which decides the outcome.
int ParamtableBF_SAVE(BF* t, const char* file) {
  if (!Allocated(t, "SAVE")) return 0;
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  StateWriter w(f);
  StateHead(w, t);
  StateBody(w, t, t->num_params);
  return ParamFinishSave(kTable, &w);
}

// Reads into the local record s, so that a file with a bad count or size is refused before the
// element's arrays are replaced.
int ParamtableBF_RESTORE(BF* t, const char* file) {
  StateReader in;
  BF s;
  if (!ParamRestoreBegin(kTable, file, *t, &s, &in, NullArrays, StateHead<StateReader>)) return 0;
  int n = s.num_params;
  if (!CountOK(n)) return 0;
  // The head is 12 bytes and the two matches 16, giving 28. Each parameter takes eight doubles,
  // two ints, two shorts and an 80-byte label, giving 156... so two parameters make 340 bytes.
  // Testing this before Allocate keeps a damaged count from causing a large allocation.
  if (28 + 156ull * static_cast<unsigned long long>(n) != in.size()) return ParamStateSizeWrong(kTable, file, n);
  ParamAnnounce(n);
  if (!Allocate(&s, n)) return 0;
  return ParamRestoreEnd(kTable, file, t, s, StateBody(in, &s, n), Release);
}

int ParamtableBF_RESTOREBEST(BF* t, const char* file) {
  FILE* f = nullptr;
  int iteration = 0, count = 0;
  if (!ReadReportHead(kTable, file, &f, &iteration, &count)) return 0;
  if (!CountOK(count)) {
    std::fclose(f);
    return 0;
  }
  // Read the whole report before the table changes.
  std::vector<short> types(static_cast<size_t>(count));
  // These vectors hold the rows until the report has been read to its end.
  std::vector<double> ranges(static_cast<size_t>(count)), bests(static_cast<size_t>(count));
  std::vector<std::string> labels(static_cast<size_t>(count));
  std::string line;
  ReadWholeLine(f, &line);
  for (int i = 0; i < count; ++i) {
    char word[PARAM_LABEL_SIZE] = "";
    // The skipped index is not counted, so three conversions mean type, range and best were read.
    // The label may be absent, in which case word stays empty.
    if (!ReadWholeLine(f, &line) ||
        std::sscanf(line.c_str(), "%*d %hd %lg %lg %80s", &types[static_cast<size_t>(i)],
                    &ranges[static_cast<size_t>(i)], &bests[static_cast<size_t>(i)], word) < 3) {
      std::fclose(f);
      ParamError("paramtableBF: RESTOREBEST: could not read parameter %d from %s!\n", i, file);
      return 0;
    }
    labels[static_cast<size_t>(i)] = word;
  }
  // Starts from the table's present value, which stands if the reader stores nothing.
  double best_match = t->best_match;
  ReadReportBestMatch(f, &best_match);
  std::fclose(f);
  Release(t);
  // TABCREATE's helper leaves iteration_number alone, so the number from the report survives the
  // new allocation.
  t->iteration_number = iteration;
  if (!ParamtableBF_TABCREATE(t, count)) return 0;
  for (int i = 0; i < count; ++i) {
    t->type[i] = types[static_cast<size_t>(i)];
    t->range[i] = ranges[static_cast<size_t>(i)];
    t->best[i] = t->current[i] = bests[static_cast<size_t>(i)];
    std::strncpy(t->label[i], labels[static_cast<size_t>(i)].c_str(), PARAM_LABEL_SIZE - 1);
  }
  t->best_match = best_match;
  return 1;
}

// The destination's pointers are dropped without being freed, and it then gets arrays of its own;
// sharing them would make two tables release the same memory. A source without arrays counts as a
// successful copy.
int CopyTable(BF* from, BF* to) {
  NullArrays(to);
  if (!from->alloced) return 1;
  if (!Allocate(to, from->num_params)) return 0;
  ParamCopyArrays(to, from, kArrays);
  return 1;
}


}  // namespace

int ParamtableBF(Element* element, Action* action) {
  BF* t = static_cast<BF*>(element);
  if (debug > 1) ActionHeader("ParamtableBF", element, action);
  switch (action->type) {
    case CREATE:
      // Release and the allocation tests go by this flag, so it has to be cleared before any other
      // action.
      t->alloced = 0;
      return 1;
    case CHECK:
      Check(t);
      return 1;
    case COPY:
      return CopyTable(t, static_cast<BF*>(action->data));
    case DELETE:
    case TABDELETE:
      Release(t);
      return 1;
    case TABCREATE:
      if (!ParamArgc(action, 1, "paramtableBF: usage: TABCREATE num_params\n")) return 0;
      // Cleared here and not in the helper, because RESTOREBEST calls the helper after storing the
      // iteration number from its report.
      t->iteration_number = 0;
      return ParamtableBF_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10));
    case INITSEARCH:
      if (!Allocated(t, "INITSEARCH")) return 0;
      ++t->iteration_number;
      return ParamtableBF_INITSEARCH(t, action->argc, action->argv);
    case UPDATE_PARAMS:
      if (!Allocated(t, "UPDATE_PARAMS")) return 0;
      ++t->iteration_number;
      return ParamtableBF_UPDATE_PARAMS(t);
    case EVALUATE:
      if (!ParamArgc(action, 1, "paramtableBF: usage: EVALUATE match")) return 0;
      if (!Allocated(t, "EVALUATE")) return 0;
      AcceptIfBetter(t, Atod(action->argv[0]));
      return 1;
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      ReportCurrentAndBest(t, stdout, true);
      return 1;
    case SAVE:
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableBF_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableBF_RESTORE(t, f); });
    case SAVEBEST:
      return ParamSaveBest(kTable, action, t->alloced, [t](FILE* f) { ReportCurrentAndBest(t, f, false); });
    case RESTOREBEST:
      if (!ParamArgc(action, 1, "paramtableBF: usage: RESTOREBEST filename")) return 0;
      return ParamtableBF_RESTOREBEST(t, action->argv[0]);
  }
  return ParamInvalidAction(kTable, action);
}

int do_initparamBF(int argc, char** argv) {
  InitParamWords<BF> w;
  if (!ReadInitParam("initparamBF", "paramtableBF", "element", argc, argv, "path param type range center label", &w))
    return 0;
  StoreInitParam(w.t, w.param, w.type, w.range, w.center, optargv[6]);
  // The grid is built around orig, while search_range is computed by INITSEARCH. Run INITSEARCH
  // after changing a parameter, or a walk in progress mixes the new centre with the old width.
  w.t->orig[w.param] = w.center;
  return 1;
}

// Changes the flags and their count but no divisions or modifiers. A later INITSEARCH clears these
// flags and selects by its triplets.
int SetSearchBF(int count, char** words, int all, int not_, int add) {
  BF* t = SearchTable<BF>(words);
  if (!t) return 0;
  return SetSearchFlags(t->search, t->num_params, &t->num_params_to_search, count, words, all, not_, add);
}
