// The parameter-search library: the parameter tables' handlers, their
// commands and the routines they share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "paramsearch/param/param_struct.h"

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
bool CheckInitParam(const char* cmd, long param, int num_params, short type, double range);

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

// Stores an initparam command's type, range and label, and the interval
// around center they span.
template <class T>
void StoreInitParam(T* t, long param, short type, double range, double center, const char* label) {
  t->type[param] = type;
  t->range[param] = range;
  std::memset(t->label[param], 0, PARAM_LABEL_SIZE);
  std::strncpy(t->label[param], label, PARAM_LABEL_SIZE - 1);
  if (type == 0) {
    t->min[param] = center - range;
    t->max[param] = center + range;
  } else {
    t->min[param] = center / range;
    t->max[param] = center * range;
  }
}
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

 private:
  std::vector<unsigned char> data_;
  size_t pos_ = 0;
};

// Reads one whole line (any length) without its newline; false at the end.
bool ReadWholeLine(FILE* f, std::string* line);
// Strict integer parse of a whole word in base 10.
bool ParseIndex(const char* text, long* value);
