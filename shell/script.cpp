// The script stack and the searches for scripts, other files and the
// program's own executable.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/parse_tree.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/symtab.h"
#include "sys/getopt.h"

char* progname = nullptr;
short dynamic_enabled = 0;

namespace {

ScriptStackEntry script[MAX_SCRIPT_DEPTH];
// The argument frame each entry pushed (NULL when it has none).
unsigned long script_frame[MAX_SCRIPT_DEPTH];
// Index of the top entry, -1 while the stack is empty. Entry 0 is the bottom one, which NextScript
// leaves in place.
short script_ptr = -1;

// Fills slot i without releasing what it held, so callers clean up a used slot first. The text is
// borrowed and must outlive the entry, while the argument words are copied.
void fill_entry(int i, char* text, FILE* file, int argc, char** argv, short kind) {
  ScriptStackEntry& e = script[i];
  e.text = text;
  e.position = text;
  e.kind = kind;
  e.argc = argc;
  e.argv = argc > 0 ? CopyArgv(argc, argv) : nullptr;
  e.line = 0;
  e.file = file;
  script_frame[i] = 0;
  if (argc > 0) {
    // The frame is pushed over the entry's own copy of the words, so it must be removed before
    // they are freed. Its id is read straight after the push, while it is still the current frame.
    PushLocalVars(argc, e.argv, nullptr);
    script_frame[i] = CurrentFrameId();
  }
}

// Kind 0 reads from a file and kind 1 from a text in memory; an entry without its source is
// refused.
bool rejected(char* text, FILE* file, short kind) {
  return (kind == 0 && file == nullptr) || (kind == 1 && text == nullptr);
}

// Empty parts are dropped, so "/a  /b" split at blanks gives "/a" and "/b". The end of the list
// closes the last part just as a separator does.
std::vector<std::string> split_path(const char* list, const char* seps) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = list;; p++) {
    if (*p == '\0' || strchr(seps, *p)) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (*p == '\0') break;
    } else {
      cur.push_back(*p);
    }
  }
  return out;
}

bool ends_with_k(const std::string& s) { return s.size() >= 2 && s.compare(s.size() - 2, 2, ".k") == 0; }


}  // namespace

// ---- the stack ----------------------------------------------------------------------

void SetScript(char* text, FILE* file, int argc, char** argv, short kind) {
  // Checked before anything is unwound, so a refused call leaves the running scripts as they were.
  if (rejected(text, file, kind)) return;
  while (NextScript() != nullptr) {
  }
  // The replaced entry is overwritten: its file stays open. Its argument
  // frame borrows the words freed here, so it goes first.
  if (script_ptr < 0) {
    script_ptr = 0;
  } else if (script[0].argv) {
    // A zero id means the frame is already gone, for instance because ScriptEnded removed it.
    if (script_frame[0]) RemoveFrameById(script_frame[0]);
    FreeArgv(script[0].argc, script[0].argv);
  }
  fill_entry(0, text, file, argc, argv, kind);
}

void AddScript(char* text, FILE* file, int argc, char** argv, short kind) {
  if (rejected(text, file, kind)) return;
  // The top index may reach MAX_SCRIPT_DEPTH - 1, the last slot; one more push would write past
  // both arrays.
  if (script_ptr >= MAX_SCRIPT_DEPTH - 1) {
    ReportError("file script stack overflow\n");
    // The file was handed over to the stack; it is not left open.
    if (kind == 0 && file != stdin) fclose(file);
    return;
  }
  script_ptr++;
  fill_entry(script_ptr, text, file, argc, argv, kind);
}

// Pops the top entry and returns the one below, which resumes. At the bottom, or on an empty
// stack, it returns null and changes nothing, which is what ends the loops in SetScript and
// ClearScriptStack.
ScriptStackEntry* NextScript() {
  if (script_ptr <= 0) return nullptr;
  ScriptStackEntry& e = script[script_ptr];
  if (e.kind == 1) {
    // A text entry is only wound back to its start; the text itself is not freed, as the stack
    // does not own it.
    e.position = e.text;
  } else if (e.file && e.file != stdin) {
    fclose(e.file);
  }
  e.file = nullptr;
  // The frame goes before FreeArgv, since it refers to the words freed there.
  if (e.argc > 0) RemoveFrameById(script_frame[script_ptr]);
  script_frame[script_ptr] = 0;
  FreeArgv(e.argc, e.argv);
  e.argv = nullptr;
  e.argc = 0;
  script_ptr--;
  return &script[script_ptr];
}

// Null can mean that nothing was popped, or that the resumed entry has no file.
FILE* NextScriptFp() {
  ScriptStackEntry* e = NextScript();
  return e ? e->file : nullptr;
}

ScriptStackEntry* EndScript() { return NextScript(); }

void ClearScriptStack() {
  while (NextScript() != nullptr) {
  }
}

// Pushes a new frame over the words the bottom entry still holds. The old id is overwritten
// without removing its frame, so the earlier frame must be gone by the time this is called.
void RestoreBottomScriptFrame() {
  if (script_ptr < 0) return;
  ScriptStackEntry& e = script[0];
  if (e.argc <= 0 || e.argv == nullptr) return;
  PushLocalVars(e.argc, e.argv, nullptr);
  script_frame[0] = CurrentFrameId();
}

ScriptStackEntry* CurrentScript() { return script_ptr >= 0 ? &script[script_ptr] : nullptr; }
FILE* CurrentScriptFp() { return script_ptr >= 0 ? script[script_ptr].file : nullptr; }

char* CurrentScriptName() {
  if (script_ptr < 0 || script[script_ptr].argc <= 0 || script[script_ptr].argv == nullptr) return nullptr;
  return script[script_ptr].argv[0];
}

int CurrentScriptLine() { return script_ptr >= 0 ? script[script_ptr].line : -1; }
// This is the top index, not a count: -1 for an empty stack, 0 for one entry.
int ScriptDepth() { return script_ptr; }
int ScriptArgc() { return script_ptr >= 0 ? script[script_ptr].argc : 0; }

// An index out of range gives a shared empty string instead of null. Index 0 is the script's own
// name.
char* ScriptArgv(int n) {
  static char empty[] = "";
  if (script_ptr < 0 || n < 0 || n >= script[script_ptr].argc) return empty;
  return script[script_ptr].argv[n];
}

// Looks from the bottom up, so the outermost named file wins: with stdin, then a, then b on the
// stack, the answer is a. The string belongs to that entry and is gone once it is popped.
char* TopLevelNamedScriptFileName() {
  for (int i = 0; i <= script_ptr; i++) {
    if (script[i].kind == 0 && script[i].file && script[i].file != stdin && script[i].argc > 0)
      return script[i].argv[0];
  }
  return nullptr;
}

// More than a test: at the end of a script it also removes the argument frame. The entry and its
// words stay on the stack until NextScript pops them.
int ScriptEnded() {
  if (script_ptr < 0) return 1;
  ScriptStackEntry& e = script[script_ptr];
  // A file counts as ended only after a read has run into its end, so reading the last complete
  // line is not yet enough.
  bool ended = e.kind == 1 ? (e.position == nullptr || *e.position == '\0') : (e.file == nullptr || feof(e.file));
  if (ended && e.argc > 0) {
    RemoveFrameById(script_frame[script_ptr]);
    script_frame[script_ptr] = 0;
  }
  return ended;
}

// ---- searching and opening -------------------------------------------------------------

FILE* OpenRegularFile(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  if (mode[0] != 'r' || strchr(mode, '+')) {
    // Writing modes: the name is checked first, as the open would create it.
    struct stat st;
    // A failed stat is let through, because a mode such as "w" may be about to create the file.
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = EINVAL;
      return nullptr;
    }
    return fopen(path, mode);
  }
  // Without O_NONBLOCK the open of a FIFO waits for a writer; the type is
  // taken from the file opened, so the name cannot change in between.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    // Set after close, which could change errno itself.
    errno = EINVAL;
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  // O_NONBLOCK was needed for the open alone; it is cleared so that later reads behave as usual.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, mode);
  // When fdopen fails the descriptor is still ours to close; otherwise closing the stream closes
  // it.
  if (f == nullptr) close(fd);
  return f;
}

FILE* OpenScriptFile(const char* name, const char* mode) {
  if (name == nullptr) return nullptr;
  std::string path = name;
  // "run" becomes "run.k", while "run.k" stays as it is.
  if (!ends_with_k(path)) path += ".k";
  // Only regular files are scripts; this refuses directories as well.
  return OpenRegularFile(path.c_str(), mode);
}

FILE* SearchForScript(const char* name, const char* mode) {
  if (name == nullptr) return nullptr;
  const char* simpath = getenv("SIMPATH");
  // A name with a slash skips the search. With SIMPATH set, the current directory is tried only if
  // it is listed: "/a /b" and "run" try /a/run.k, then /b/run.k.
  if (simpath == nullptr || strchr(name, '/')) return OpenScriptFile(name, mode);
  for (const std::string& dir : split_path(simpath, " \t\n")) {
    if (FILE* f = OpenScriptFile((dir + "/" + name).c_str(), mode)) return f;
  }
  return nullptr;
}

// Tests whether the first non-blank line starts with "//" and then "korvale". On failure the file
// is closed here, so the caller must not use it again; on success it is rewound and stays open.
int ValidScript(FILE* file) {
  if (file == nullptr) return 0;
  // The first non-empty line, read in pieces of at most 79 characters.
  char line[80];
  bool found = false;
  while (fgets(line, sizeof line, file)) {
    if (line[strspn(line, " \t\n")] != '\0') {
      found = true;
      break;
    }
  }
  int i = 0;
  bool ok = found;
  if (ok) {
    while (line[i] == ' ') i++;
    // The limit keeps line[i + 1] inside the 80-byte buffer.
    ok = i <= 77 && line[i] == '/' && line[i + 1] == '/';
  }
  if (ok) {
    i += 2;
    while (line[i] == ' ') i++;
    // Seven characters from index 73 end at 79, the last byte of the buffer. For "  // korvale"
    // the slashes are at 2 and the word is compared at 5. Only a prefix is compared, so further
    // text may follow.
    ok = i <= 73 && strncmp(line + i, "korvale", 7) == 0;
  }
  if (!ok) {
    fclose(file);
    return 0;
  }
  rewind(file);
  return 1;
}

int IncludeScript(int argc, char** argv) {
  if (argc < 1 || argv == nullptr) return 0;
  FILE* f = SearchForScript(argv[0], "r");
  if (f == nullptr) return 0;
  // AddScript copies the words, so the caller keeps its own argv; argv[0] is the script's name.
  AddScript(nullptr, f, argc, argv, 0);
  return 1;
}

int IsInclude(const char* name) {
  FILE* f = SearchForScript(name, "r");
  if (f == nullptr) return 0;
  fclose(f);
  return 1;
}

// Searches as SearchForScript does, but adds no ".k" and does not insist on a regular file.
FILE* SearchForNonScript(const char* name, const char* mode) {
  if (name == nullptr) return nullptr;
  const char* simpath = getenv("SIMPATH");
  if (simpath == nullptr || strchr(name, '/')) return fopen(name, mode);
  for (const std::string& dir : split_path(simpath, " \t\n")) {
    if (FILE* f = fopen((dir + "/" + name).c_str(), mode)) return f;
  }
  return nullptr;
}

char* FindFileOnPath(const char* name) {
  static std::string found;
  if (name == nullptr) return nullptr;
  const char* simpath = getenv("SIMPATH");
  // Only a leading slash skips the search here, so "sub/x" is looked for below each SIMPATH
  // directory.
  if (simpath && name[0] != '/') {
    for (const std::string& dir : split_path(simpath, " \t\n")) {
      std::string p = dir + "/" + name;
      if (FILE* f = fopen(p.c_str(), "r")) {
        fclose(f);
        found = p;
        // Points into a static string that the next successful call overwrites; copy it to keep
        // it.
        return found.data();
      }
    }
    return nullptr;
  }
  if (FILE* f = fopen(name, "r")) {
    fclose(f);
    found = name;
    return found.data();
  }
  return nullptr;
}

namespace {
std::string startup_file_path;

// "/a/run" gives "/a", "/run" gives "/" and a bare "run" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

void SetStartupFilePath(const char* path) { startup_file_path = path ? path : ""; }

// Tries SIMPATH first, then the startup file's directory, then places around the executable; the
// first hit wins. The result lies in static storage that a later call may overwrite.
char* FindShippedFile(const char* name) {
  static std::string found;
  if (name == nullptr) return nullptr;
  auto readable = [](const std::string& p) {
    FILE* f = fopen(p.c_str(), "r");
    if (!f) return false;
    // Opening a directory for reading can succeed, so the opened file is checked as well.
    bool regular = IsFile(f);
    fclose(f);
    return regular;
  };
  // A name with a directory in it is taken as it stands.
  if (strchr(name, '/')) {
    if (!readable(name)) return nullptr;
    found = name;
    return found.data();
  }
  if (char* on_path = FindFileOnPath(name)) return on_path;
  std::vector<std::string> dirs;
  if (!startup_file_path.empty()) dirs.push_back(DirectoryOf(startup_file_path));
  if (progname && *progname) {
    // For a progname of "/opt/bin/x" the places are /opt/bin, /opt/bin/startup and
    // /opt/bin/../share/korvale.
    std::string own = DirectoryOf(progname);
    dirs.push_back(own);
    dirs.push_back(own + "/startup");
    dirs.push_back(own + "/../share/korvale");
  }
  for (const std::string& dir : dirs) {
    std::string p = dir + "/" + name;
    if (!readable(p)) continue;
    found = p;
    return found.data();
  }
  return nullptr;
}

FILE* SearchForShippedFile(const char* name, const char* mode) {
  const char* path = FindShippedFile(name);
  return path ? fopen(path, mode) : nullptr;
}

FILE* SearchForExecutable(const char* name, const char* mode, char** outpath) {
  if (name == nullptr) return nullptr;
  const char* path = getenv("PATH");
  auto try_open = [&](const std::string& p) -> FILE* {
    FILE* f = fopen(p.c_str(), mode);
    if (f && !IsFile(f)) {
      fclose(f);
      return nullptr;
    }
    // outpath is written only on success and receives a CopyString of the path that opened.
    if (f && outpath) *outpath = CopyString(p.c_str());
    return f;
  };
  if (path == nullptr || strchr(name, '/')) return try_open(name);
  // Elements end at ':' (a blank or tab ends one too); an empty element is
  // the current directory.
  std::string cur;
  for (const char* p = path;; p++) {
    if (*p == ':' || *p == '\0') {
      // With PATH "/a::/b" and name "x" this tries /a/x, x and /b/x. The end of PATH is tested
      // after the attempt, so the last element is tried too.
      std::string trial = cur.empty() ? std::string(name) : cur + "/" + name;
      if (FILE* f = try_open(trial)) return f;
      cur.clear();
      if (*p == '\0') break;
    } else if (*p == ' ' || *p == '\t') {
      // the rest of this element is ignored
      while (p[1] && p[1] != ':') p++;
    } else {
      cur.push_back(*p);
    }
  }
  return nullptr;
}

// Refuses directories only; devices and pipes pass, unlike in OpenRegularFile.
int IsFile(FILE* file) {
  if (file == nullptr) return 0;
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 0 : 1;
}

void StripCR(char* text) {
  if (text == nullptr) return;
  // Cuts the text at its first newline, dropping what follows; a carriage return before it stays.
  if (char* nl = strchr(text, '\n')) *nl = '\0';
}

// ---- commands -------------------------------------------------------------------------------

void do_where(int argc, char** argv) {
  if (!parse_plain(argc, argv, "script")) return;
  const char* name = optargv[1];
  const char* simpath = getenv("SIMPATH");
  if (simpath) {
    for (const std::string& dir : split_path(simpath, " \t\n")) {
      // The name is used as typed, with no ".k" added, and the first directory that has it is
      // reported.
      std::string p = dir + "/" + name;
      if (FILE* f = fopen(p.c_str(), "r")) {
        fclose(f);
        printf("'%s' found in %s\n", name, dir.c_str());
        return;
      }
    }
    printf("could not find '%s' in %s\n", name, simpath);
    return;
  }
  if (FILE* f = fopen(name, "r")) {
    fclose(f);
    printf("'%s' found in current directory \n", name);
  } else {
    printf("could not find '%s' in current directory\n", name);
  }
}

void do_source(int argc, char** argv) {
  if (argc < 2) {
    printf("usage: %s script [script-arguments]\n", argv[0]);
    return;
  }
  FILE* f = SearchForScript(argv[1], "r");
  if (f == nullptr) {
    ReportError("unable to open file %s\n", argv[1]);
    return;
  }
  if (debug > 0) printf("source %s\n", argv[1]);
  // The script is only pushed here, not read. Dropping the command word makes the script's name
  // its argument 0: "source run 5" pushes "run" and "5".
  AddScript(nullptr, f, argc - 1, argv + 1, 0);
}
