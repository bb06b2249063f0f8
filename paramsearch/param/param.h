// The parameter-search library: the parameter tables' handlers, their
// commands and the routines they share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kernel/kernel.h"
#include "paramsearch/param/param_struct.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "sys/getopt.h"

// Actions registered by the library.
enum : int {
  TABCREATE = 200,
  TABDELETE = 202,
  RANDOMIZE = 1003,
  REPRODUCE = 1004,
  CROSSOVER = 1005,
  INVERT = 1006,
  MUTATE = 1007,
  FITSTATS = 1008,
  RECENTER = 1009,
  UPDATE_PARAMS = 1010,
  ACCEPT = 1011,
  DISPLAY = 1012,
  SAVE3 = 1013,
  RESTORE3 = 1014,
  INITSEARCH = 1015,
  RESTART = 1016,
  EVALUATE = 1017,
  DISPLAY2 = 1018,
  RESTART2 = 1019,
  LOADBEST = 1020,
  UPDATE_PARAMS2 = 1021,
  LOADTRACE = 1022,
  NEXTTRACE = 1023,
  RESETALL = 1024,
  SAVEBEST = 1025,
  RESTOREBEST = 1026,
};

constexpr int PARAM_LABEL_SIZE = 81;  // label buffer, 80 characters and the terminator

void LIBRARY_param();
void DATA_param();
void STARTUP_param();

int ParamtableBF(Element* element, Action* action);
int ParamtableGA(Element* element, Action* action);
int ParamtableSA(Element* element, Action* action);
int ParamtableSS(Element* element, Action* action);
int ParamtableCG(Element* element, Action* action);
int do_initparamCG(int argc, char** argv);
int SetSearchCG(int count, char** words, int all, int not_, int add);
// Brings a search coordinate x back into [lo, hi] by whole interval widths;
// a zero-width interval leaves it as it is.
double adjust_to_range(double x, double lo, double hi);
int do_initparamSA(int argc, char** argv);
int SetSearchSA(int count, char** words, int all, int not_, int add);

int do_initparamBF(int argc, char** argv);
int do_initparamSS(int argc, char** argv);
int SetSearchBF(int count, char** words, int all, int not_, int add);
int SetSearchSS(int count, char** words, int all, int not_, int add);

int do_initparamGA(int argc, char** argv);
double do_getparamGA(int argc, char** argv);
void do_setparamGA(int argc, char** argv);
int do_setsearch(int argc, char** argv);
double do_shapematch(int argc, char** argv);
void Kor2spkShape(int argc, char** argv);
double SpkShapeCmp(int argc, char** argv);
char* ShiftArg(int argc, char** argv);
char* RemArg(int argc, char** argv);

int SetSearchGA(int count, char** words, int all, int not_, int add);
// The flag work every table type shares: resets, checks the indices, sets
// the listed flags and recounts (count_field may be NULL).
int SetSearchFlags(short* search, int n, int* count_field, int count, char** words, int all, int not_, int add);
double ParamtableGA_Decode(const paramtableGA_type* t, int table, int j);

// ---- shared routines ----
// Error() and the message on its own line.
[[gnu::format(printf, 1, 2)]] void ParamError(const char* format, ...);

// The words an initparam command shares: the table at path, its parameter
// index, type (0 additive, 1 multiplicative), range and centre, each checked
// with the command's own texts (cmd "initparamBF", element word "element"
// or "Element" as that command writes it). Null after the message.
Element* FindParamElement(const char* cmd, const char* element_word, const char* path);
// strict: a range equal to the limit (0 additive, 1 multiplicative) is
// refused too.
bool CheckInitParam(const char* cmd, long param, int num_params, short type, double range, bool strict = false);

template <class T>
T* FindParamTable(const char* cmd, const char* object, const char* element_word, const char* path) {
  Element* e = FindParamElement(cmd, element_word, path);
  if (!e) return nullptr;
  if (std::strcmp(BaseObject(e)->name, object) != 0 || !static_cast<T*>(e)->alloced) {
    ParamError("%s: %s %s is not an allocated %s!\n", cmd, element_word, e->name, object);
    return nullptr;
  }
  return static_cast<T*>(e);
}

// The interval parameter i spans around center: center -/+ range when
// additive, center / and * range when multiplicative.
template <class T>
void SetParamInterval(T* t, long i, double center) {
  if (t->type[i] == 0) {
    t->min[i] = center - t->range[i];
    t->max[i] = center + t->range[i];
  } else {
    t->min[i] = center / t->range[i];
    t->max[i] = center * t->range[i];
  }
}

// Stores an initparam command's type, range and label, and the interval
// around center they span.
template <class T>
void StoreInitParam(T* t, long param, short type, double range, double center, const char* label) {
  t->type[param] = type;
  t->range[param] = range;
  std::memset(t->label[param], 0, PARAM_LABEL_SIZE);
  std::strncpy(t->label[param], label, PARAM_LABEL_SIZE - 1);
  SetParamInterval(t, param, center);
}

// The table a setsearch command names (its second word), or NULL after the
// message when its arrays do not exist.
template <class T>
T* SearchTable(char** words) {
  T* t = static_cast<T*>(GetElement(words[1]));
  if (!t->alloced) {
    ParamError("setsearch: tables of %s are not allocated!\n", t->name);
    return nullptr;
  }
  return t;
}

// The checks of CHECK every table makes of its parameters, each with the
// table's prefix ("paramtableBF", "paramtableSS: CHECK"): type 0 or 1, and a
// range of at least 0 (additive) or 1 (multiplicative).
void CheckParamTypes(const char* prefix, const short* type, int n);
void CheckParamRanges(const char* prefix, const short* type, const double* range, int n);

// ---- action words ----
// False after the message usage (the whole text) when the action does not
// have exactly argc words.
bool ParamArgc(const Action* action, int argc, const char* usage);
// The table's arrays must exist for the action: false after
// "<table>: <action>: tables must be allocated first.".
bool ParamAllocated(const char* table, bool alloced, const char* action);
// The file a SAVE or RESTORE names: its word, else the table's filename
// field, else NULL after the message.
const char* ParamFileArgument(const char* table, const char* filename, const Action* action, const char* name);
// SAVE and RESTORE: fn(file) on the file ParamFileArgument finds, else 0.
template <class F>
int WithStateFile(const char* table, const char* filename, const Action* action, const char* name, F&& fn) {
  const char* file = ParamFileArgument(table, filename, action, name);
  return file ? fn(file) : 0;
}
// The message of an action the table does not know; 0.
int ParamInvalidAction(const char* table, const Action* action);
// A command of plain words only (usage names them): false after the usage
// message otherwise; the words are then in optargv.
bool ParamPlainWords(int argc, char** argv, const char* usage);
// The words of an initparam command (path param type range center ...):
// its table and the values, checked as CheckInitParam does; false after the
// message.
template <class T>
struct InitParamWords {
  T* t = nullptr;
  long param = 0;
  short type = 0;
  double range = 0.0, center = 0.0;
};
template <class T>
bool ReadInitParam(const char* cmd, const char* object, const char* element_word, int argc, char** argv,
                   const char* usage, InitParamWords<T>* w, bool strict = false) {
  if (!ParamPlainWords(argc, argv, usage)) return false;
  w->t = FindParamTable<T>(cmd, object, element_word, optargv[1]);
  if (!w->t) return false;
  w->param = std::strtol(optargv[2], nullptr, 10);
  w->type = static_cast<short>(std::strtol(optargv[3], nullptr, 10));
  w->range = Atod(optargv[4]);
  w->center = Atod(optargv[5]);
  return CheckInitParam(cmd, w->param, w->t->num_params, w->type, w->range, strict);
}

// "Creating parameter table with n parameters." unless silent.
void ParamAnnounce(long n);
void paramFree(void* block);
size_t paramFwrite(const void* data, size_t size, size_t count, FILE* file);
void CopyParamLabel(char* label, const char* line, int n);

// A newly allocated zeroed array of n items, or NULL for n = 0; ok is cleared
// when the allocation fails.
template <class T>
T* ParamAlloc(long n, bool* ok) {
  if (n <= 0) return nullptr;
  T* p = static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T)));
  if (!p) *ok = false;
  return p;
}
// A TABCREATE count for `table` ("paramtableBF", ...): refused with the
// table's message when negative or above limit.
bool ParamCountOK(const char* table, long n, long limit);
// SET of a table: a new num_params while the arrays exist would run past
// them, so it is refused with a message (1: handled); 0 lets the kernel set.
int ParamRefuseRecount(const char* table, const Action* action, bool alloced);
// n label buffers of PARAM_LABEL_SIZE bytes.
char** ParamAllocLabels(int n, bool* ok);
void ParamFreeLabels(char** labels, int n);
// n rows of m words.
Param** ParamAllocRows(int n, int m, bool* ok);
void ParamFreeRows(Param** rows, int n);

// Deep copies for COPY.
template <class T>
T* ParamDup(const T* src, long n) {
  bool ok = true;
  T* p = ParamAlloc<T>(n, &ok);
  if (p && src) std::memcpy(p, src, static_cast<size_t>(n) * sizeof(T));
  return p;
}
char** ParamDupLabels(char* const* src, int n);
Param** ParamDupRows(Param* const* src, int n, int m);

// A state-file writer that remembers the first failure, so that a SAVE can
// say whether everything reached the file.
class StateWriter {
 public:
  explicit StateWriter(FILE* f) : f_(f) {}
  template <class T>
  void put(const T& v) { raw(&v, sizeof(T), 1); }
  template <class T>
  void array(const T* data, long n) {
    if (n > 0) raw(data, sizeof(T), static_cast<size_t>(n));
  }
  void raw(const void* data, size_t size, size_t count) {
    if (paramFwrite(data, size, count, f_) != count) ok_ = false;
  }
  // The words a table's state-file layout is written in, the same as the
  // reader's, so that one routine of the table lists its fields for SAVE
  // and RESTORE; each is true (a failure shows at close).
  template <class T>
  bool field(const T& v) {
    put(v);
    return true;
  }
  template <class T>
  bool items(const T* data, long n) {
    array(data, n);
    return true;
  }
  bool labels(char* const* labels, int n, size_t bytes);
  bool bytes(const void* data, size_t count) {
    raw(data, 1, count);
    return true;
  }
  // Flushes and closes; false when any write failed.
  bool close();
  bool ok() const { return ok_ && !std::ferror(f_); }

 private:
  FILE* f_;
  bool ok_ = true;
};

// A state-file reader over the whole file read into memory; every read is
// checked against the end.
class StateReader {
 public:
  // False when the file cannot be read.
  bool load(FILE* f);
  size_t size() const { return data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  template <class T>
  bool get(T* v) { return raw(v, sizeof(T)); }
  template <class T>
  bool array(T* data, long n) {
    if (n <= 0) return true;
    return raw(data, sizeof(T) * static_cast<size_t>(n));
  }
  bool raw(void* out, size_t bytes);
  // The writer's words (see there); false once the file ends early.
  template <class T>
  bool field(T& v) {
    return get(&v);
  }
  template <class T>
  bool items(T* data, long n) {
    return array(data, n);
  }
  bool labels(char** labels, int n, size_t bytes);
  bool bytes(void* data, size_t count) { return raw(data, count); }

 private:
  std::vector<unsigned char> data_;
  size_t pos_ = 0;
};

// ---- state files (SAVE and RESTORE) ----
// The file opened for a SAVE, or NULL after the message.
FILE* ParamOpenSave(const char* table, const char* file);
// Closes the SAVE's file: 1, or 0 after the message when anything failed.
int ParamFinishSave(const char* table, StateWriter* w);
// Reads a RESTORE's file into in: -1 after the message when it cannot be
// opened, 0 when it could not be read, 1 when read.
int ParamLoadState(const char* table, const char* file, StateReader* in);
// The messages of a RESTORE that cannot use the file; both give 0.
int ParamUnreadableState(const char* table, const char* file);
int ParamStateSizeWrong(const char* table, const char* file, int n);
// A RESTORE fills a copy of the record and moves it to the element only once
// everything was read and checked, so that a cut or foreign file leaves the
// table as it was. Its set-up: the file read whole into *in, and *s a copy
// of t whose array pointers (still the element's) nulls(s) clears, with the
// head read by head(*in, s). 1 then; 0 after the message when the file
// cannot be opened; otherwise unreadable(loaded), where loaded is false when
// the file could not be read and true when its head is cut short.
template <class T, class Nulls, class Head, class Unreadable>
int ParamRestoreBegin(const char* table, const char* file, const T& t, T* s, StateReader* in, Nulls&& nulls,
                      Head&& head, Unreadable&& unreadable) {
  int loaded = ParamLoadState(table, file, in);
  if (loaded < 0) return 0;
  *s = t;
  nulls(s);
  if (!loaded) return unreadable(false);
  return head(*in, s) ? 1 : unreadable(true);
}
// The same with the message of ParamUnreadableState.
template <class T, class Nulls, class Head>
int ParamRestoreBegin(const char* table, const char* file, const T& t, T* s, StateReader* in, Nulls&& nulls,
                      Head&& head) {
  return ParamRestoreBegin(table, file, t, s, in, nulls, head,
                           [table, file](bool) { return ParamUnreadableState(table, file); });
}
// Its end: when ok, the element's arrays freed by release(t) and s moved
// to it, 1; otherwise the copy's own arrays freed and the message of
// ParamUnreadableState, 0.
template <class T, class Release>
int ParamRestoreEnd(const char* table, const char* file, T* t, T& s, bool ok, Release&& release) {
  if (!ok) {
    release(&s);
    return ParamUnreadableState(table, file);
  }
  release(t);
  *t = s;
  return 1;
}
// The label buffers as a state file holds them: bytes (80 or 81) of each.
void PutLabels(StateWriter* w, char* const* labels, int n, size_t bytes);
bool GetLabels(StateReader* in, char** labels, int n, size_t bytes);

// ---- text reports (SAVEBEST and RESTOREBEST) ----
// The report file of a SAVEBEST, or NULL after the message.
FILE* ParamOpenReport(const char* table, const char* file);
// Closes it: 1, or 0 after the message when anything failed.
int ParamFinishReport(const char* table, FILE* f);
// A SAVEBEST action: one file word, the arrays in place, then report(f)
// writes the report.
template <class F>
int ParamSaveBest(const char* table, const Action* action, bool alloced, F&& report) {
  char usage[64];
  std::snprintf(usage, sizeof usage, "%s: usage: SAVEBEST filename", table);
  if (!ParamArgc(action, 1, usage)) return 0;
  if (!ParamAllocated(table, alloced, "SAVEBEST")) return 0;
  FILE* f = ParamOpenReport(table, action->argv[0]);
  if (!f) return 0;
  report(f);
  return ParamFinishReport(table, f);
}
// The head of a report of best values: three lines passed over, the
// iteration number (0 when absent) and the parameter count. The file is
// opened into *f; false after the message (the file closed) when it cannot
// be opened or holds no count.
bool ReadReportHead(const char* table, const char* file, FILE** f, int* iteration, int* count);
// The report's last line "Best match so far: ..." read into *best_match
// (left as it is when absent).
void ReadReportBestMatch(FILE* f, double* best_match);

// The report of DISPLAY (display: with the current values) and SAVEBEST of
// the tables that keep a current point and its match.
template <class T>
void ReportCurrentAndBest(const T* t, FILE* f, bool display) {
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
  std::fprintf(f, "Parameter table data:\n");
  std::fprintf(f, "%s\n", std::string(display ? 77 : 61, '-').c_str());
  std::fprintf(f, "Iteration number: %d\n", t->iteration_number);
  std::fprintf(f, "Number of parameters: %d\n", t->num_params);
  if (display) {
    std::fprintf(f, "Param\tType\tRange\t\tCurrent\t\tBest\t\tLabel\n");
    for (int i = 0; i < t->num_params; ++i)
      std::fprintf(f, "%d\t%d\t%g\t\t%-10.6g\t%-10.6g\t%s\n", i, t->type[i], t->range[i], t->current[i], t->best[i],
                   t->label[i]);
  } else {
    std::fprintf(f, "Param\tType\tRange\t\tBest\t\tLabel\n");
    for (int i = 0; i < t->num_params; ++i)
      std::fprintf(f, "%d\t%d\t%g\t\t%-10.6g\t%s\n", i, t->type[i], t->range[i], t->best[i], t->label[i]);
  }
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
}

// EVALUATE of those tables: the match of the current point, kept with the
// point as the best when strictly lower.
template <class T>
void AcceptIfBetter(T* t, double match) {
  t->current_match = match;
  if (match < t->best_match) {
    if (IsSilent() < 2) std::printf("Accepting new best match...\n");
    for (int i = 0; i < t->num_params; ++i) t->best[i] = t->current[i];
    t->best_match = match;
    t->new_best_match = 1;
  } else {
    t->new_best_match = 0;
  }
}

// Copies n items (none for n <= 0).
template <class T>
void ParamCopy(T* dst, const T* src, long n) {
  if (n > 0) std::memcpy(dst, src, sizeof(T) * static_cast<size_t>(n));
}
void ParamCopyLabels(char** dst, char* const* src, int n);

// ---- a table's arrays ----
// A table names its arrays of one length once, as a tuple of member
// pointers (std::tuple{&BF::search, &BF::type, ...}); these null, free,
// allocate and copy every one of them.
template <class T, class Arrays>
void ParamNullEach(T* t, const Arrays& arrays) {
  std::apply([t](auto... a) { ((t->*a = nullptr), ...); }, arrays);
}
template <class T, class Arrays>
void ParamFreeEach(T* t, const Arrays& arrays) {
  std::apply([t](auto... a) { (paramFree(t->*a), ...); }, arrays);
  ParamNullEach(t, arrays);
}
// n items each; ok is cleared when any allocation fails.
template <class T, class Arrays>
void ParamAllocEach(T* t, const Arrays& arrays, long n, bool* ok) {
  std::apply([&](auto... a) { ((t->*a = ParamAlloc<std::remove_pointer_t<std::remove_reference_t<decltype(t->*a)>>>(n, ok)), ...); },
             arrays);
}
template <class T, class Arrays>
void ParamCopyEach(T* to, const T* from, const Arrays& arrays, long n) {
  std::apply([&](auto... a) { (ParamCopy(to->*a, from->*a, n), ...); }, arrays);
}

// The same for the arrays of num_params items together with the labels:
// none allocated,
template <class T, class Arrays>
void ParamNullArrays(T* t, const Arrays& arrays) {
  ParamNullEach(t, arrays);
  t->label = nullptr;
  t->alloced = 0;
}
// freed (and nulled),
template <class T, class Arrays>
void ParamFreeArrays(T* t, const Arrays& arrays) {
  ParamFreeEach(t, arrays);
  ParamFreeLabels(t->label, t->num_params);
  t->label = nullptr;
  t->alloced = 0;
}
// allocated for n parameters (num_params becomes n; ok is cleared when any
// allocation fails),
template <class T, class Arrays>
void ParamAllocArrays(T* t, const Arrays& arrays, int n, bool* ok) {
  t->num_params = n;
  ParamAllocEach(t, arrays, n, ok);
  t->label = ParamAllocLabels(n, ok);
  t->alloced = 1;
}
// and copied into a record allocated alike.
template <class T, class Arrays>
void ParamCopyArrays(T* to, const T* from, const Arrays& arrays) {
  ParamCopyEach(to, from, arrays, from->num_params);
  ParamCopyLabels(to->label, from->label, from->num_params);
}
// The end of a TABCREATE's allocation: ok, after the table's message
// when an allocation failed.
bool ParamAllocationOK(const char* table, int n, bool ok);

// Reads one whole line (any length) without its newline; false at the end.
bool ReadWholeLine(FILE* f, std::string* line);
// Strict integer parse of a whole word in base 10.
bool ParseIndex(const char* text, long* value);
