// Routines every parameter table shares: allocation, checked state-file
// reading and writing, and label copying.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "paramsearch/param/param.h"
#include "shell/errors.h"
#include "sys/getopt.h"

void paramFree(void* block) {
  if (block) std::free(block);
}

// Both null cases return 0, which a caller comparing the result with a nonzero count sees as a
// short write. Only null data is reported; a null file is left to the caller to explain.
size_t paramFwrite(const void* data, size_t size, size_t count, FILE* file) {
  if (!data) {
    ParamError("paramFwrite: attempted to write from NULL pointer!");
    return 0;
  }
  if (!file) return 0;
  return std::fwrite(data, size, count, file);
}

// Zero and limit itself are both accepted, so an empty table is a valid one.
bool ParamCountOK(const char* table, long n, long limit) {
  if (n < 0) {
    ParamError("%s: TABCREATE: number of parameters must be >= 0!", table);
    return false;
  }
  if (n > limit) {
    ParamError("%s: TABCREATE: %ld parameters are too many!\n", table, n);
    return false;
  }
  return true;
}

// The result runs opposite to the bool checks here: 1 means refused, 0 means the action may go on.
// Once the tables exist, a changed count would no longer match the arrays built from it.
int ParamRefuseRecount(const char* table, const Action* action, bool alloced) {
  if (action->argc >= 1 && action->argv[0] && std::strcmp(action->argv[0], "num_params") == 0 && alloced) {
    ParamError("%s: num_params is set by TABCREATE while the tables exist!", table);
    return 1;
  }
  return 0;
}

bool ParamAllocationOK(const char* table, int n, bool ok) {
  if (!ok) ParamError("%s: TABCREATE: no memory for %d parameters!\n", table, n);
  return ok;
}

// A failed label ends the loop, yet the partly built array is still returned, so a non-null result
// alone does not prove that the labels exist. The caller owns the array and must release it even
// then.
char** ParamAllocLabels(int n, bool* ok) {
  char** labels = ParamAlloc<char*>(n, ok);
  if (!labels) return nullptr;
  for (int i = 0; i < n; ++i) {
    labels[i] = ParamAlloc<char>(PARAM_LABEL_SIZE, ok);
    if (!labels[i]) break;
  }
  return labels;
}

// Pass the same n the array was allocated with: a smaller one leaks the later labels, a larger one
// reads past the pointer array.
void ParamFreeLabels(char** labels, int n) {
  if (!labels) return;
  for (int i = 0; i < n; ++i) paramFree(labels[i]);
  paramFree(labels);
}

Param** ParamAllocRows(int n, int m, bool* ok) {
  Param** rows = ParamAlloc<Param*>(n, ok);
  if (!rows) return nullptr;
  for (int i = 0; i < n; ++i) {
    rows[i] = ParamAlloc<Param>(m, ok);
    // With m of 0 a null row is no sign of failure, so the loop goes on.
    if (m > 0 && !rows[i]) break;
  }
  return rows;
}

void ParamFreeRows(Param** rows, int n) {
  if (!rows) return;
  for (int i = 0; i < n; ++i) paramFree(rows[i]);
  paramFree(rows);
}

// Makes a deep copy that the caller frees with ParamFreeLabels and the same n. A null source array
// or label is skipped. The full PARAM_LABEL_SIZE bytes are copied without looking for a
// terminator, so source labels must be buffers of that size.
char** ParamDupLabels(char* const* src, int n) {
  bool ok = true;
  char** labels = ParamAllocLabels(n, &ok);
  if (labels && src)
    for (int i = 0; i < n; ++i)
      if (labels[i] && src[i]) std::memcpy(labels[i], src[i], PARAM_LABEL_SIZE);
  return labels;
}

// The rows are copied as raw bytes, so source rows must hold at least m entries. Release the copy
// with ParamFreeRows and the same n.
Param** ParamDupRows(Param* const* src, int n, int m) {
  bool ok = true;
  Param** rows = ParamAllocRows(n, m, &ok);
  if (rows && src)
    for (int i = 0; i < n; ++i)
      if (rows[i] && src[i]) std::memcpy(rows[i], src[i], static_cast<size_t>(m) * sizeof(Param));
  return rows;
}

bool StateWriter::close() {
  bool good = ok_;
  // Flushing first brings out errors still hidden in the buffer. The file is closed even after a
  // failure, so the handle is not leaked.
  if (std::fflush(f_) != 0 || std::ferror(f_)) good = false;
  if (std::fclose(f_) != 0) good = false;
  // The writer has no file from here on, so close() may be called once only.
  f_ = nullptr;
  return good;
}

// Pulls the whole file into memory and restarts at its beginning, so later reads are checked
// against a known size. False means a read error; an empty file loads successfully and fails at
// the first nonempty raw() instead.
bool StateReader::load(FILE* f) {
  data_.clear();
  pos_ = 0;
  unsigned char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) data_.insert(data_.end(), buffer, buffer + got);
  return !std::ferror(f);
}

// Reads all the bytes or none. With 6 bytes left, a request for 8 returns false and leaves both
// the position and the output as they were.
bool StateReader::raw(void* out, size_t bytes) {
  if (bytes > remaining()) return false;
  std::memcpy(out, data_.data() + pos_, bytes);
  pos_ += bytes;
  return true;
}

// The newline is dropped, and false comes only when nothing at all was left to read. For "a\nb"
// the calls give "a", then "b" without its newline, then false; a blank line gives true and an
// empty string.
bool ReadWholeLine(FILE* f, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return any;
}

bool ParseIndex(const char* text, long* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise reject a
  // good number.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // The whole text must be used up: "12" is accepted and "12x" is not. Negative numbers pass, so
  // the range check is up to the caller, and on failure the value is untouched.
  if (errno != 0 || !end || *end != '\0') return false;
  *value = v;
  return true;
}

// Stores what follows the first n words of the line. With n = 3, "0 1 2.5 my label\n" gives "my
// label". An empty line clears the label, while a bad n leaves it as it was.
void CopyParamLabel(char* label, const char* line, int n) {
  if (!line || !*line) {
    ParamError("CopyParamLabel: input string has zero length!");
    std::memset(label, 0, PARAM_LABEL_SIZE);
    return;
  }
  if (n < 1) {
    ParamError("CopyParamLabel: n must be >= 1!");
    return;
  }
  // Find the first character of word n + 1.
  const char* p = line;
  int words = 0;
  bool in_word = false;
  for (; *p; ++p) {
    bool blank = *p == ' ' || *p == '\t';
    if (!blank && !in_word) {
      // Tested before counting, so p stops on the first character of word n + 1. If the line has
      // no such word, p ends at the terminator and the label comes out empty.
      if (words == n) break;
      ++words;
    }
    in_word = !blank;
  }
  size_t len = std::strlen(p);
  // A newline is not a blank to the scan above and may itself be taken for the next word; trimming
  // it here leaves an empty label in that case.
  if (len > 0 && p[len - 1] == '\n') --len;
  if (len > PARAM_LABEL_SIZE - 1) len = PARAM_LABEL_SIZE - 1;
  std::memcpy(label, p, len);
  // The tail is zeroed, not just terminated, because labels are copied as whole buffers elsewhere,
  // and stale bytes would travel with them.
  if (len < PARAM_LABEL_SIZE - 1) std::memset(label + len, 0, PARAM_LABEL_SIZE - len);
  else label[PARAM_LABEL_SIZE - 1] = '\0';
}

// Appends a newline unless the message already ends in one, so callers may write either form. Text
// beyond 1023 characters is cut off. The finished message goes out as an argument, so a percent
// sign inside it is not formatted again.
void ParamError(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  size_t len = std::strlen(buffer);
  ReportError(len > 0 && buffer[len - 1] == '\n' ? "%s" : "%s\n", buffer);
}

Element* FindParamElement(const char* cmd, const char* element_word, const char* path) {
  Element* e = GetElement(path);
  int id = ClassID("param");
  // The order matters: the class is checked only for an element that was found and a class id that
  // is not 0.
  if (!e || id == 0 || !CheckClass(e, id)) {
    ParamError("%s: %s %s is not a parameter table object!\n", cmd, element_word, e ? e->name : path);
    return nullptr;
  }
  return e;
}

// The flag strict decides whether the neutral range is allowed: 0 for type 0 and 1.0 for type 1
// pass without it and fail with it. The type is checked before the range, since the range rule
// depends on it.
bool CheckInitParam(const char* cmd, long param, int num_params, short type, double range, bool strict) {
  if (param < 0 || param >= num_params) {
    ParamError("%s: parameter index is out of range!", cmd);
    return false;
  }
  if (type != 0 && type != 1) {
    ParamError("%s: type field must be 0 or 1!", cmd);
    return false;
  }
  if (type == 0 && (range < 0.0 || (strict && range == 0.0))) {
    ParamError("%s: additive parameter range must be > 0!", cmd);
    return false;
  }
  if (type == 1 && (range < 1.0 || (strict && range == 1.0))) {
    ParamError("%s: multiplicative parameter range must be > 1.0!", cmd);
    return false;
  }
  return true;
}

// Only reports; the caller gets no result, and the loop goes on so that each bad entry is named.
void CheckParamTypes(const char* prefix, const short* type, int n) {
  for (int i = 0; i < n; ++i)
    if (type[i] != 0 && type[i] != 1) ParamError("%s: type field %d must be 0 or 1!\n", prefix, i);
}

void CheckParamRanges(const char* prefix, const short* type, const double* range, int n) {
  for (int i = 0; i < n; ++i) {
    if (type[i] == 0 && range[i] < 0.0) {
      ParamError("%s: parameter limits %d are bogus.\n", prefix, i);
      std::printf("range[%d] must be > 0!\n", i);
    } else if (type[i] == 1 && range[i] < 1.0) {
      ParamError("%s: parameter limits %d are bogus.\n", prefix, i);
      std::printf("range[%d] must be >= 1.0!\n", i);
    }
  }
}

bool ParamArgc(const Action* action, int argc, const char* usage) {
  if (action->argc == argc) return true;
  ParamError("%s", usage);
  return false;
}

bool ParamAllocated(const char* table, bool alloced, const char* action) {
  if (alloced) return true;
  ParamError("%s: %s: tables must be allocated first.\n", table, action);
  return false;
}

// An argument of the action wins over the stored filename. The returned pointer is borrowed from
// one of them and must not be freed.
const char* ParamFileArgument(const char* table, const char* filename, const Action* action, const char* name) {
  if (action->argc > 0) return action->argv[0];
  if (filename && *filename) return filename;
  ParamError("%s: %s: no filename specified!", table, name);
  return nullptr;
}

void ParamAnnounce(long n) {
  if (IsSilent() <= 0) std::printf("Creating parameter table with %ld parameters.\n", n);
}

FILE* ParamOpenSave(const char* table, const char* file) {
  FILE* f = std::fopen(file, "wb");
  if (!f) ParamError("%s: SAVE: file cannot be opened for SAVE action!", table);
  return f;
}

// The writer is closed whichever way this ends and must not be used afterwards.
int ParamFinishSave(const char* table, StateWriter* w) {
  if (w->close()) return 1;
  ParamError("%s: SAVE: error writing to file!", table);
  return 0;
}

// Returns -1 if the file cannot be opened, which is already reported, 0 if reading fails, which is
// not, and 1 on success. The file can be closed at once because the reader keeps its own copy.
int ParamLoadState(const char* table, const char* file, StateReader* in) {
  FILE* f = std::fopen(file, "rb");
  if (!f) {
    ParamError("%s: RESTORE: file cannot be opened for RESTORE action!", table);
    return -1;
  }
  bool loaded = in->load(f);
  std::fclose(f);
  return loaded ? 1 : 0;
}

int ParamUnreadableState(const char* table, const char* file) {
  ParamError("%s: RESTORE: could not read a state file from %s!\n", table, file);
  return 0;
}

int ParamStateSizeWrong(const char* table, const char* file, int n) {
  ParamError("%s: RESTORE: size of %s does not match its %d parameters!\n", table, file, n);
  return 0;
}

void PutLabels(StateWriter* w, char* const* labels, int n, size_t bytes) {
  for (int i = 0; i < n; ++i) w->raw(labels[i], 1, bytes);
}

// The true returned here says nothing about the disk; write errors come to light in close().
bool StateWriter::labels(char* const* labels, int n, size_t bytes) {
  PutLabels(this, labels, n, bytes);
  return true;
}

bool StateReader::labels(char** labels, int n, size_t bytes) { return GetLabels(this, labels, n, bytes); }

bool GetLabels(StateReader* in, char** labels, int n, size_t bytes) {
  for (int i = 0; i < n; ++i) {
    if (!in->raw(labels[i], bytes)) return false;
    // The bytes come from a file and may lack a terminator, so one is forced in. The bytes
    // argument must not exceed PARAM_LABEL_SIZE.
    labels[i][PARAM_LABEL_SIZE - 1] = '\0';
  }
  return true;
}

FILE* ParamOpenReport(const char* table, const char* file) {
  FILE* f = std::fopen(file, "w");
  if (!f) ParamError("%s: SAVEBEST: file cannot be opened for SAVEBEST action!", table);
  return f;
}

int ParamFinishReport(const char* table, FILE* f) {
  // The error flag has to be read before fclose, after which the stream is gone.
  bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) {
    ParamError("%s: SAVEBEST: error writing to file!", table);
    return 0;
  }
  return 1;
}

// On success the file stays open just after the count line, and the caller must close it. On
// failure it is closed and *f is null.
bool ReadReportHead(const char* table, const char* file, FILE** f, int* iteration, int* count) {
  *f = std::fopen(file, "r");
  if (!*f) {
    ParamError("%s: RESTOREBEST: file cannot be opened for RESTOREBEST action!", table);
    return false;
  }
  std::string line;
  // Three leading lines are passed over without a look at their content.
  for (int i = 0; i < 3; ++i) ReadWholeLine(*f, &line);
  *iteration = 0;
  *count = 0;
  ReadWholeLine(*f, &line);
  // An unreadable iteration line is tolerated and leaves 0, whereas the parameter count below is
  // required.
  std::sscanf(line.c_str(), "Iteration number: %d", iteration);
  if (ReadWholeLine(*f, &line) && std::sscanf(line.c_str(), "Number of parameters: %d", count) == 1) return true;
  std::fclose(*f);
  *f = nullptr;
  ParamError("%s: RESTOREBEST: %s holds no parameter count!\n", table, file);
  return false;
}

// If the line is missing or worded differently, best_match keeps the caller's value.
void ReadReportBestMatch(FILE* f, double* best_match) {
  std::string line;
  if (ReadWholeLine(f, &line)) std::sscanf(line.c_str(), "Best match so far: %lg", best_match);
}

void ParamCopyLabels(char** dst, char* const* src, int n) {
  for (int i = 0; i < n; ++i) std::memcpy(dst[i], src[i], PARAM_LABEL_SIZE);
}

int ParamInvalidAction(const char* table, const Action* action) {
  ParamError("%s: invalid action %s\n", table, action->name ? action->name : "");
  return 0;
}

// Accepts a command line without options: the first Q_getopt call must already report the end, or
// the usage text is printed.
bool ParamPlainWords(int argc, char** argv, const char* usage) {
  initopt(argc, argv, usage);
  if (Q_getopt(argc, argv) != OPT_DONE) {
    printoptusage(argc, argv);
    return false;
  }
  return true;
}
