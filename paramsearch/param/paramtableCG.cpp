// paramtableCG: the conjugate-gradient parameter table: its arrays, the
// actions other than the search step, the state file and reports, and
// initparamCG. The search itself is in paramtableCG_search.cpp.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "paramsearch/param/paramtableCG_search.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

using namespace paramcg;

namespace {

// ---- arrays ----

// The arrays of num_params items, and the two of the bracketing triple.
constexpr auto kArrays = std::tuple{
    &CG::search, &CG::type,    &CG::center,       &CG::realcenter,       &CG::range,       &CG::realrange,
    &CG::min,    &CG::realmin, &CG::max,          &CG::realmax,          &CG::current,     &CG::realcurrent,
    &CG::best,   &CG::deriv,   &CG::deriv_h_init, &CG::deriv_h_decrease, &CG::deriv_h_min, &CG::g,
    &CG::dir,    &CG::linemin_origin};
// Kept out of kArrays because their length is 3 whatever num_params is; each call that allocates
// or copies them passes that length.
constexpr auto kBrackets = std::tuple{&CG::linemin_bracket, &CG::linemin_mbracket};

// Forgets the pointers without freeing them, for a record whose pointers belong to another table
// or have no value yet.
void NullArrays(CG* t) {
  ParamNullArrays(t, kArrays);
  ParamNullEach(t, kBrackets);
  t->deriv_matrix = nullptr;
}

// The rows are separate allocations and go first, since their addresses are lost once the outer
// array is freed.
void FreeTableau(double** rows) {
  if (!rows) return;
  for (int i = 0; i < kTableau; ++i) paramFree(rows[i]);
  paramFree(rows);
}

// Leaves the table's entry in stages alone; the DELETE action erases that separately.
void ParamtableCG_TABDELETE(CG* t) {
  if (!t->alloced) return;
  FreeTableau(t->deriv_matrix);
  t->deriv_matrix = nullptr;
  ParamFreeEach(t, kBrackets);
  ParamFreeArrays(t, kArrays);
}

bool Allocate(CG* t, int n) {
  bool ok = true;
  ParamAllocArrays(t, kArrays, n, &ok);
  ParamAllocEach(t, kBrackets, 3, &ok);
  t->deriv_matrix = ParamAlloc<double*>(kTableau, &ok);
  // The rows can be attached only if the outer array was obtained. A failed row clears ok as well,
  // and the whole set is then given up.
  if (t->deriv_matrix)
    for (int i = 0; i < kTableau; ++i) t->deriv_matrix[i] = ParamAlloc<double>(kTableau, &ok);
  if (!ok) ParamtableCG_TABDELETE(t);
  return ParamAllocationOK(kTable, n, ok);
}

bool CountOK(long n) { return ParamCountOK(kTable, n, 10000000L); }

// As the count is tested first, a refused one leaves the existing arrays in place.
int ParamtableCG_TABCREATE(CG* t, long n) {
  if (!CountOK(n)) return 0;
  ParamtableCG_TABDELETE(t);
  ParamAnnounce(n);
  return Allocate(t, static_cast<int>(n)) ? 1 : 0;
}

bool Allocated(const CG* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }


// Puts the search back at the centres. State 0 and linemin_init make the next UPDATE_PARAMS start
// afresh instead of continuing a gradient or line minimisation. The values in best stay until a
// match replaces them, but best_match no longer describes them.
void ParamtableCG_INITSEARCH(CG* t) {
  t->done = 0;
  t->iteration_number = 0;
  t->linemin_init = 1;
  t->state = 0;
  t->best_match = 1e30;
  for (int i = 0; i < t->num_params; ++i) {
    t->current[i] = t->center[i];
    // The two forms of a point have to agree: current holds plain values and realcurrent the
    // coordinates the search moves in.
    t->realcurrent[i] = t->realcenter[i];
  }
}

// Draws each searched parameter evenly between its coordinate limits, which for a multiplicative
// one means evenly in the logarithm. With centre 10 and range 2 the limits are ln 5 and ln 20, so
// u = 0.5 gives ln 10, the centre itself, and not the midpoint 12.5.
void ParamtableCG_RANDOMIZE(CG* t) {
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double u = static_cast<double>(Q_RNG());
    t->realcurrent[i] = t->realmin[i] + u * (t->realmax[i] - t->realmin[i]);
  }
  // The loop changes realcurrent alone, so the new point still has to be passed on from the
  // coordinates.
  set_next_point(t);
}

// Moves the table to the best point in both forms. A multiplicative best of 20 becomes the
// coordinate ln 20, about 3.0, so such values must be positive. The stage of the search is not
// reset; RESTART does that.
void ParamtableCG_LOADBEST(CG* t) {
  for (int i = 0; i < t->num_params; ++i) {
    t->current[i] = t->best[i];
    t->realcurrent[i] = t->type[i] ? std::log(t->best[i]) : t->best[i];
  }
}

// Begins a new search from the best point. Unlike INITSEARCH it keeps best_match and
// iteration_number, so later matches still compete with the best found so far.
void ParamtableCG_RESTART(CG* t) {
  ParamtableCG_LOADBEST(t);
  t->linemin_init = 1;
  t->done = 0;
  t->state = 0;
}

// Problems are reported and not returned. Equal limits pass, which fits a parameter with no room
// to move.
void ParamtableCG_CHECK(const CG* t) {
  if (t->num_params < 0) ParamError("paramtableCG: number of parameters must be >= 0!");
  if (!t->alloced) return;
  CheckParamTypes(kTable, t->type, t->num_params);
  CheckParamRanges(kTable, t->type, t->range, t->num_params);
  for (int i = 0; i < t->num_params; ++i)
    if (t->min[i] > t->max[i]) ParamError("paramtableCG: min[%d] must be <= max[%d]\n", i, i);
}

// ---- state file ----

constexpr unsigned long long kFixedBytes = 1200;
// Eighteen doubles make 144 bytes, the two shorts 4 and the label 80, together 228. A change to
// the per-parameter items in StateBody has to be matched here, or RESTORE refuses the files SAVE
// writes.
constexpr unsigned long long kBytesPerParam = 228;
constexpr int kSavedLabel = 80;  // bytes of each label in the state file

// The state file: a head of counts, the element's fields and arrays, then
// the values the search stages carry; head and fields in this order for
// SAVE and RESTORE alike.
template <class IO>
bool StateHead(IO& io, CG* t) {
  // Read before the rest because the arrays have to be allocated for num_params first.
  return io.field(t->iteration_number) && io.field(t->linemin_number) && io.field(t->num_params);
}
template <class IO>
bool StateBody(IO& io, CG* t, int n) {
  bool ok = io.field(t->state) && io.field(t->deriv_method) && io.field(t->orig_param) && io.field(t->h) &&
            io.field(t->h_init) && io.field(t->deriv_count) && io.field(t->deriv_state) &&
            io.field(t->deriv_index) && io.items(t->deriv_h_init, n) && io.items(t->deriv_h_decrease, n) &&
            io.items(t->deriv_h_min, n);
  // The tableau is not one block, so it goes row by row; testing ok in the loop condition stops at
  // the first failed row.
  for (int r = 0; ok && r < kTableau; ++r) ok = io.items(t->deriv_matrix[r], kTableau);
  ok = ok && io.items(t->deriv, n) && io.items(t->g, n) && io.items(t->dir, n) && io.field(t->tolerance) &&
       io.field(t->linemin_state) && io.field(t->linemin_init) && io.field(t->linemin_bracket_state) &&
       io.items(t->linemin_bracket, 3) && io.items(t->linemin_mbracket, 3) && io.field(t->linemin_brent_state) &&
       io.field(t->linemin_point) && io.field(t->linemin_match) && io.field(t->prev_linemin_match) &&
       io.items(t->linemin_origin, n) && io.field(t->linemin_tolerance) && io.field(t->num_params_to_search) &&
       io.items(t->search, n) && io.items(t->type, n);
  // This order belongs to the file format and differs from the order of the fields in the record,
  // so it must not be rearranged to match.
  for (double* a : {t->center, t->range, t->min, t->max, t->current, t->realcenter, t->realrange, t->realmin,
                    t->realmax, t->realcurrent, t->best})
    ok = ok && io.items(a, n);
  return ok && io.labels(t->label, n, kSavedLabel) && io.field(t->current_match) && io.field(t->best_match) &&
         io.field(t->new_best_match);
}

// After the body come the values held by the derivative, bracketing and Brent stages. The argument
// 1 asks each stage to write them and 2, in RESTORE, to read them; both functions must call the
// stages in the same order.
int ParamtableCG_SAVE(CG* t, const char* file) {
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  StateWriter w(f);
  StateHead(w, t);
  StateBody(w, t, t->num_params);
  do_derivative(t, 0.0, 1, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  do_bracket(t, 1, &w, nullptr, 0.0);
  do_brent(t, 1, &w, nullptr, 0.0);
  return ParamFinishSave(kTable, &w);
}

// Builds the table in the local record s and hands it to the element at the end. A count that is
// too large or a wrong file size is refused before the element's arrays are touched.
int ParamtableCG_RESTORE(CG* t, const char* file) {
  StateReader in;
  CG s;
  if (!ParamRestoreBegin(kTable, file, *t, &s, &in, NullArrays, StateHead<StateReader>)) return 0;
  int n = s.num_params;
  if (n < 0) {
    // As a TABCREATE for that count would: the table is left without arrays.
    ParamtableCG_TABDELETE(t);
    t->num_params = n;
    CountOK(n);
    return 0;
  }
  if (!CountOK(n)) return 0;
  // For three parameters the file must hold 1200 + 3 * 228 = 1884 bytes. The fixed part includes
  // the values of the three stages, not just the head and the scalar fields.
  if (in.size() != kFixedBytes + kBytesPerParam * static_cast<unsigned long long>(n))
    return ParamStateSizeWrong(kTable, file, n);
  ParamAnnounce(n);
  if (!Allocate(&s, n)) return 0;
  bool ok = StateBody(in, &s, n);
  // The stages read their values into the entry of the record being
  // built, which moves to the element once everything has been read.
  ok = ok && do_derivative(&s, 0.0, 2, nullptr, &in, nullptr, nullptr, nullptr, nullptr) == 0 &&
       do_bracket(&s, 2, nullptr, &in, 0.0) == 0 && do_brent(&s, 2, nullptr, &in, 0.0) == 0;
  // The stages map is keyed by address, and s is a local whose address a later call may reuse, so
  // its entry is taken out whether or not reading succeeded. If the stages were never reached, the
  // lookup creates an entry and the erase removes it again.
  Stages restored = stages[&s];
  stages.erase(&s);
  // The state file does not contain done, so the element's own value is carried across the
  // replacement.
  short done = t->done;
  if (!ParamRestoreEnd(kTable, file, t, s, ok, ParamtableCG_TABDELETE)) return 0;
  t->done = done;
  t->alloced = 1;
  // Stored last, so a failed restore leaves the element's earlier stage values in place.
  stages[t] = restored;
  return 1;
}

// ---- text reports ----

// Reads a report of best values: the lines SAVEBEST of this table writes
// (index, type, range, best, label) and those of the genetic-algorithm,
// stochastic and annealing tables (index, YES or NO, mult or add, range,
// best, label).
int ParamtableCG_RESTOREBEST(CG* t, const char* file) {
  // The rows are collected first and the table is rebuilt afterwards, so a report that breaks off
  // in the middle leaves the table unchanged.
  FILE* f = nullptr;
  int iteration = 0, count = 0;
  if (!ReadReportHead(kTable, file, &f, &iteration, &count)) return 0;
  if (count < 0) {
    // As a TABCREATE for that count would: the table is left without arrays.
    std::fclose(f);
    ParamtableCG_TABDELETE(t);
    t->num_params = count;
    CountOK(count);
    return 0;
  }
  if (!CountOK(count)) {
    std::fclose(f);
    return 0;
  }
  struct Row {
    // This table's own report has no YES or NO column, so its rows keep the default and count as
    // searched.
    short search = 1, type = 0;
    double range = 0.0, best = 0.0;
    char label[PARAM_LABEL_SIZE] = {};
  };
  std::vector<Row> rows(static_cast<size_t>(count));
  std::string line;
  ReadWholeLine(f, &line);
  for (int i = 0; i < count; ++i) {
    Row& row = rows[static_cast<size_t>(i)];
    char w1[32] = "", w2[32] = "";
    bool read = ReadWholeLine(f, &line);
    // The second word tells the forms apart: "2 YES mult 3 10 tau" has YES there, while "2 1 3 10
    // tau" has the type number.
    bool other_form = read && std::sscanf(line.c_str(), "%*d %31s %31s", w1, w2) == 2 &&
                      (std::strcmp(w1, "YES") == 0 || std::strcmp(w1, "NO") == 0);
    bool ok;
    if (other_form) {
      ok = std::sscanf(line.c_str(), "%*d %*s %*s %lg %lg", &row.range, &row.best) == 2;
      row.search = std::strcmp(w1, "YES") == 0 ? 1 : 0;
      // Any word other than mult is taken as additive.
      row.type = std::strcmp(w2, "mult") == 0 ? 1 : 0;
      // Five words come before the label in this form: index, flag, type, range and best. The
      // other form has no flag and so passes 4.
      if (ok) CopyParamLabel(row.label, line.c_str(), 5);
    } else {
      ok = read && std::sscanf(line.c_str(), "%*d %hd %lg %lg", &row.type, &row.range, &row.best) == 3;
      if (ok) CopyParamLabel(row.label, line.c_str(), 4);
    }
    if (!ok) {
      std::fclose(f);
      ParamError("paramtableCG: RESTOREBEST: could not read parameter %d from %s!\n", i, file);
      return 0;
    }
  }
  double best_match = t->best_match;
  ReadReportBestMatch(f, &best_match);
  std::fclose(f);
  ParamtableCG_TABDELETE(t);
  // The helper called next does not reset this number; the TABCREATE action does so itself.
  t->iteration_number = iteration;
  if (!ParamtableCG_TABCREATE(t, count)) return 0;
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[static_cast<size_t>(i)];
    t->search[i] = row.search;
    t->type[i] = row.type;
    t->range[i] = row.range;
    // The best values also become the centres, so a following INITSEARCH sets current to them.
    t->best[i] = t->center[i] = t->current[i] = row.best;
    std::memcpy(t->label[i], row.label, PARAM_LABEL_SIZE);
  }
  t->best_match = best_match;
  return 1;
}

// ---- copies ----

int CopyTable(const CG* from, CG* to) {
  // Dropped without freeing, so that the destination gets arrays of its own and the two tables
  // never release the same memory.
  NullArrays(to);
  if (!from->alloced) return 1;
  if (!Allocate(to, from->num_params)) return 0;
  ParamCopyArrays(to, from, kArrays);
  ParamCopyEach(to, from, kBrackets, 3);
  for (int r = 0; r < kTableau; ++r) ParamCopy(to->deriv_matrix[r], from->deriv_matrix[r], kTableau);
  // The stage values live outside the record, keyed by its address, so copying the arrays does not
  // bring them along. Without this the copy could not continue a search from the middle of a
  // stage.
  auto it = stages.find(from);
  if (it != stages.end()) stages[to] = it->second;
  return 1;
}


}  // namespace

// Wraps x into the range by whole widths in one step, however far out it is. For the range 0 to
// 10, 25 loses trunc(2.5) = 2 widths and becomes 5, while -3 gains trunc(1.3) = 1 width and
// becomes 7. A range of zero width returns x unchanged, which avoids dividing by zero.
double adjust_to_range(double x, double lo, double hi) {
  double w = hi - lo;
  if (w == 0.0) return x;
  if (x > hi) return x - std::trunc((x - lo) / w) * w;
  if (x < lo) return x + std::trunc((hi - x) / w) * w;
  return x;
}

int ParamtableCG(Element* element, Action* action) {
  CG* t = static_cast<CG*>(element);
  if (debug > 1) ActionHeader("ParamtableCG", element, action);
  switch (action->type) {
    case CREATE:
      t->alloced = 0;
      t->tolerance = 1e-4;
      t->linemin_tolerance = 1e-5;
      // A new element may get the address of an earlier one, and must not inherit stage values
      // left under it.
      stages.erase(t);
      return 1;
    case CHECK:
      ParamtableCG_CHECK(t);
      return 1;
    case SET:
      // Passes alloced along, since changing the parameter count of a table with arrays would
      // leave their lengths out of step with it.
      return ParamRefuseRecount(kTable, action, t->alloced);
    case COPY:
      return CopyTable(t, static_cast<CG*>(action->data));
    case DELETE:
      ParamtableCG_TABDELETE(t);
      stages.erase(t);
      return 1;
    case TABDELETE:
      ParamtableCG_TABDELETE(t);
      return 1;
    case TABCREATE:
      if (!ParamArgc(action, 1, "paramtableCG: usage : TABCREATE num_params\n")) return 0;
      // The counters are cleared here and not in the helper, so that RESTOREBEST can keep the
      // iteration number it has read.
      t->linemin_number = 0;
      t->iteration_number = 0;
      return ParamtableCG_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10));
    case INITSEARCH:
      if (!Allocated(t, "INITSEARCH")) return 0;
      ParamtableCG_INITSEARCH(t);
      return 1;
    case RANDOMIZE:
      if (!Allocated(t, "RANDOMIZE")) return 0;
      ParamtableCG_RANDOMIZE(t);
      return 1;
    case UPDATE_PARAMS:
      if (!Allocated(t, "UPDATE_PARAMS")) return 0;
      // Tested before the counter moves, so a refused call does not count as an iteration.
      if (!DecreasesOK(t)) return 0;
      ++t->iteration_number;
      return ParamtableCG_UPDATE_PARAMS(t);
    // Advances the counter without moving the search or touching the arrays, so it needs no
    // allocation test.
    case UPDATE_PARAMS2:
      ++t->iteration_number;
      return 1;
    case EVALUATE:
      if (!ParamArgc(action, 1, "paramtableCG: usage: EVALUATE match")) return 0;
      if (!Allocated(t, "EVALUATE")) return 0;
      AcceptIfBetter(t, Atod(action->argv[0]));
      return 1;
    case LOADBEST:
      if (!Allocated(t, "LOADBEST")) return 0;
      ParamtableCG_LOADBEST(t);
      return 1;
    case RESTART:
      if (!Allocated(t, "RESTART")) return 0;
      ParamtableCG_RESTART(t);
      return 1;
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      ReportCurrentAndBest(t, stdout, true);
      return 1;
    case SAVE:
      if (!Allocated(t, "SAVE")) return 0;
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableCG_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableCG_RESTORE(t, f); });
    case SAVEBEST:
      return ParamSaveBest(kTable, action, t->alloced, [t](FILE* f) { ReportCurrentAndBest(t, f, false); });
    case RESTOREBEST:
      if (!ParamArgc(action, 1, "paramtableCG: usage: RESTOREBEST filename")) return 0;
      return ParamtableCG_RESTOREBEST(t, action->argv[0]);
  }
  return ParamInvalidAction(kTable, action);
}

// Stores one parameter in both plain and coordinate form. With centre 10 and range 2, an additive
// one gets coordinate limits 8 and 12; a multiplicative one gets ln 5 and ln 20, for which centre
// and range must be positive.
int do_initparamCG(int argc, char** argv) {
  InitParamWords<CG> w;
  if (!ReadInitParam("initparamCG", "paramtableCG", "element", argc, argv, "path param type range center label", &w))
    return 0;
  const auto [t, p, type, r, c] = w;
  StoreInitParam(t, p, type, r, c, optargv[6]);
  t->center[p] = c;
  if (type == 0) {
    t->realcenter[p] = c;
    t->realrange[p] = r;
    t->realmin[p] = c - r;
    t->realmax[p] = c + r;
    t->deriv_h_init[p] = 0.002;
    t->deriv_h_min[p] = 2e-5;
    // A range this close to zero leaves nothing to vary, so the parameter is kept fixed.
    t->search[p] = r < 1e-8 ? 0 : 1;
  } else {
    t->realcenter[p] = std::log(c);
    t->realrange[p] = std::log(r);
    t->realmin[p] = std::log(c) - std::log(r);
    t->realmax[p] = std::log(c) + std::log(r);
    // This offset is in the logarithm, so 0.01 changes the value by about one percent whatever its
    // size. The additive offset of 0.002 is in the parameter's own units.
    t->deriv_h_init[p] = 0.01;
    t->deriv_h_min[p] = 1e-4;
    // For a multiplicative parameter the range that allows no movement is a factor of 1, whose
    // logarithm is 0, hence the comparison with 1.
    t->search[p] = r - 1.0 < 1e-8 ? 0 : 1;
  }
  t->deriv_h_decrease[p] = 1.4;
  return 1;
}

// Overrides the flags that initparamCG derived from the ranges. Running initparamCG again for a
// parameter sets its flag from the range once more.
int SetSearchCG(int count, char** words, int all, int not_, int add) {
  CG* t = SearchTable<CG>(words);
  if (!t) return 0;
  return SetSearchFlags(t->search, t->num_params, &t->num_params_to_search, count, words, all, not_, add);
}
