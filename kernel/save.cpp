// save and restore: the parameter file and the SAVE2/RESTORE2 requests.
#include "kernel/save.h"

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/kernel.h"
#include "kernel/wildcard.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

constexpr char kHeader[] = "TYPE2\n";

// The file closes however the command is left (a handler's error may return
// to the top level).
struct File {
  FILE* f;
  explicit File(FILE* file) : f(file) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

struct List {
  ElementList* list;
  ~List() { FreeElementList(list); }
};

// Reads one line up to its newline (which is dropped); false at the end of the file.
bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

// Steps over n stored values; false when the file ends first.
bool SkipValues(FILE* f, long n) {
  if (n <= 0) return true;
  return std::fseek(f, n * static_cast<long>(sizeof(double)), SEEK_CUR) == 0;
}

// Steps over a whole record: its count, then that many values. A count
// that is negative cannot come from a SAVE2 action: the rest of the file
// cannot be trusted and reading stops.
bool SkipRecord(FILE* f) {
  int32_t count = 0;
  if (std::fread(&count, sizeof count, 1, f) != 1) return false;
  if (count < 0) return false;
  return SkipValues(f, count);
}

}  // namespace

int CheckType2Header(const char* filename) {
  FILE* f = std::fopen(filename, "r");
  if (!f) {
    std::printf("unable to read file '%s'\n", filename);
    return 0;
  }
  File file(f);
  char line[80] = {0};
  if (!std::fgets(line, sizeof line, f)) line[0] = '\0';
  if (std::strncmp(line, "TYPE2", 5) != 0) {
    std::printf("incompatible save formats 'TYPE2' and '%s'\n", line);
    return 0;
  }
  return 1;
}

long memusage() {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer replaces the allocator, whose own figures then
  // stay still, and holds freed blocks back for a while (so the process
  // grows whatever is freed): ask it for the bytes in use instead.
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
#endif
}

int do_saveparms(int argc, char** argv) {
  bool append = false;
  initopt(argc, argv, "path file-name -append");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1)
    if (std::strcmp(Q_optopt, "-append") == 0) append = true;
  if (status < 0) {
    printoptusage(argc, argv);
    return 0;
  }
  std::string path = optargv[1];
  std::string filename = optargv[2];

  FILE* f = nullptr;
  if (!append) {
    f = std::fopen(filename.c_str(), "w");
    if (!f) {
      std::printf("unable to write to file '%s'\n", filename.c_str());
      return 0;
    }
    std::fputs(kHeader, f);
  } else {
    if (!CheckType2Header(filename.c_str())) return 0;
    f = std::fopen(filename.c_str(), "a");
    if (!f) {
      std::printf("unable to write to file '%s'\n", filename.c_str());
      return 0;
    }
  }
  File file(f);
  List elements{WildcardGetElement(path.c_str(), WILDCARD_SKIP_BLOCKED)};
  for (int i = 0; i < elements.list->count; ++i) {
    Element* e = elements.list->elements[i];
    if (!GetActionFunc(e->object, SAVE2, nullptr, nullptr)) {
      std::printf("'%s' does not support the SAVE2 action\n", Pathname(e));
      continue;
    }
    std::fprintf(f, "%s\n", Pathname(e));
    Action action{const_cast<char*>("SAVE2"), SAVE2, f, 0, nullptr, nullptr};
    CallActionFunc(e, &action);
  }
  return 1;
}

int do_restoreparms(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name")) return 0;
  std::string filename = optargv[1];
  if (!CheckType2Header(filename.c_str())) return 0;
  FILE* f = std::fopen(filename.c_str(), "rb");
  if (!f) {
    std::printf("unable to read from file '%s'\n", filename.c_str());
    return 0;
  }
  File file(f);
  std::string line;
  ReadLine(f, line);  // the header
  while (ReadLine(f, line)) {
    Element* e = GetElement(line.c_str());
    if (!e) {
      std::printf("cannot find element '%s'\n", line.c_str());
      if (!SkipRecord(f)) break;
      continue;
    }
    if (!GetActionFunc(e->object, RESTORE2, nullptr, nullptr)) {
      std::printf("'%s' does not support the RESTORE2 action\n", Pathname(e));
      if (!SkipRecord(f)) break;
      continue;
    }
    Action action{const_cast<char*>("RESTORE2"), RESTORE2, f, 0, nullptr, nullptr};
    int unread = CallActionFunc(e, &action);
    // A negative count cannot come from a SAVE2 action: what follows it is
    // not a record, and reading it as one would restore garbage.
    if (unread < 0) {
      ReportError("restore: the record of '%s' holds a negative count: the rest of '%s' is not read\n", Pathname(e),
                  filename.c_str());
      break;
    }
    if (unread > 0 && !SkipValues(f, unread)) break;
  }
  return 1;
}
