// openfile and its family, help, version, notes, addalias, showcommand,
// getstat, showstat, cpu and getdate.
#include "kernel/utility.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kernel/buffer_struct.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/save.h"
#include "kernel/schedule.h"
#include "shell/errors.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"
#include "shell/version.h"
#include "sys/getopt.h"
#include "sys/procstat.h"


namespace {

// A slot is in use exactly while stream is non-null. The name is kept as it was typed and compared
// as plain text, so "out.txt" and "./out.txt" are two entries even when they lead to the same
// file.
struct AsciiFile {
  std::string name;
  std::string mode;
  FILE* stream = nullptr;
};
// Shared by all the file commands: do_openfile fills a slot, GetFile and CloseFile look it up by
// name, and closing makes it free again. The table has a fixed size, so pointers to its slots stay
// valid.
AsciiFile files[MAX_ASCII_FILES];

// The stream is tested before the name because a free slot has an empty name, which a search for
// "" would otherwise match. Callers can therefore use the stream of a returned slot without
// testing it.
AsciiFile* FindFile(const char* name) {
  for (AsciiFile& f : files)
    if (f.stream && f.name == name) return &f;
  return nullptr;
}

std::string help_dirs;     // blank-separated directories, kept between help commands
std::string notes_file;    // kept between notes commands

// The array has one entry more than there are words, and calloc leaves that last one null as the
// end mark: two words take three pointers. Returns null if the array cannot be allocated.
char** WordList(const std::vector<std::string>& words) {
  char** list = static_cast<char**>(std::calloc(words.size() + 1, sizeof(char*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < words.size(); ++i) list[i] = CopyString(words[i].c_str());
  return list;
}

// A list holding only its end mark, so that readfile's failure paths give their caller a list to
// walk and not a null pointer.
char** EmptyList() { return static_cast<char**>(std::calloc(1, sizeof(char*))); }

// A writefile format holds text, "%%" and at most one string conversion
// ("%s" with flags, width and precision written as digits): nothing in it
// can ask for a value that was not given. Its text for one argument, or
// false for any other format.
bool FormatOne(const std::string& format, const char* arg, std::string& out) {
  // With "%-4s|" and "ab" the result is "ab  |". On false, out may already hold the text built so
  // far, so callers must not use it then.
  out.clear();
  bool used = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // The conversion is copied into spec one accepted character at a time: flags, width digits,
    // then a dot with precision digits. A "*" fits none of these and is refused below, since it
    // would make snprintf read an argument that is not passed.
    size_t j = i + 1;
    std::string spec = "%";
    while (j < format.size() && std::strchr("-+ #0", format[j])) spec += format[j++];
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) spec += format[j++];
    if (j < format.size() && format[j] == '.') {
      spec += format[j++];
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) spec += format[j++];
    }
    // Refuses a second conversion, a "%" at the end of the format and every conversion letter
    // except "s".
    if (used || j >= format.size() || format[j] != 's') return false;
    spec += 's';
    used = true;
    // The first snprintf call only measures; the second writes into a buffer of that length plus
    // the terminating null, so a large width or a long argument is not cut off.
    int n = std::snprintf(nullptr, 0, spec.c_str(), arg);
    if (n < 0) return false;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), spec.c_str(), arg);
    out.append(buf.data(), static_cast<size_t>(n));
    // Leaves i on the "s", so the loop's own increment goes on with the character after the
    // conversion.
    i = j;
  }
  return true;
}

// ctime_r ends its text with a newline, which is dropped so that callers can place the date within
// a line of their own. If the time cannot be converted the result is an empty string.
std::string DateText() {
  std::time_t now = std::time(nullptr);
  char buf[64];
  const char* text = ctime_r(&now, buf);
  std::string s = text ? text : "";
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Reads one typed line for notes: the terminal's line reader, or standard
// input as it stands when there is no terminal. False at the end of input.
bool ReadTypedLine(std::string& line) {
  char buffer[1001];
  if (IsTtyMode()) {
    // A null from nbgets ends the input only if stdin is at its end; after any other null the read
    // is tried again.
    for (;;) {
      char* got = nbgets(buffer, sizeof buffer, stdin);
      if (got) break;
      if (std::feof(stdin)) return false;
    }
  } else if (!std::fgets(buffer, sizeof buffer, stdin)) {
    return false;
  }
  line = buffer;
  // The last line of the input may come without a newline, so it is removed only when it is there.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}

struct StatusRow {
  std::string name;
  long count;
  long bytes;
};

// Adds to the row of that name or starts a new one. False means only that a new name found the
// table full; names that already have a row go on accumulating after that.
bool AddStatus(std::vector<StatusRow>& rows, const std::string& name, long count, long bytes) {
  for (StatusRow& r : rows) {
    if (r.name == name) {
      r.count += count;
      r.bytes += bytes;
      return true;
    }
  }
  if (rows.size() >= 100) {
    std::printf("status table full\n");
    return false;
  }
  rows.push_back({name, count, bytes});
  return true;
}

// Walks the siblings in a loop and the children by recursion, so a call on an element also covers
// everything that follows it in its sibling list. element_count unlinks the starting element for
// this reason.
void CountTree(Element* e, std::vector<StatusRow>& rows, int buffer_class) {
  for (; e; e = e->next) {
    if (e->object) {
      if (AddStatus(rows, e->object->name, 1, e->object->size + MemUsageExtFields(e))) {
        long slots = 0;
        // A message is counted at its sender, while its slots are added at the element that
        // receives it. For a subtree the "messages" row thus includes messages that leave it, and
        // the slots of messages that come in from outside.
        for (Msg* m : MsgsIn(e)) slots += static_cast<long>(sizeof(Slot)) * m->nslots;
        if (AddStatus(rows, "messages", e->nmsgout, 40L * e->nmsgout + slots) && buffer_class &&
            CheckClass(e, buffer_class)) {
          // The cast to Buffer is valid only because CheckClass has just confirmed the class.
          Buffer* b = static_cast<Buffer*>(e);
          AddStatus(rows, "events", b->size, static_cast<long>(b->size) * b->event_size);
        }
      }
    }
    // Stands outside the object test, so the children of an element without an object are still
    // counted.
    CountTree(e->child, rows, buffer_class);
  }
}

}  // namespace

// ---- the file table ---------------------------------------------------------------------

FILE* GetFile(const char* name) {
  AsciiFile* f = name ? FindFile(name) : nullptr;
  return f ? f->stream : nullptr;
}

// Returns 0 for a null name or one that is not open. Clearing stream is what frees the slot for
// the next do_openfile.
int CloseFile(const char* name) {
  AsciiFile* f = name ? FindFile(name) : nullptr;
  if (!f) return 0;
  std::fclose(f->stream);
  f->stream = nullptr;
  f->name.clear();
  f->mode.clear();
  return 1;
}

void CloseAllAsciiFiles() {
  for (AsciiFile& f : files) {
    if (!f.stream) continue;
    std::fclose(f.stream);
    f.stream = nullptr;
    f.name.clear();
    f.mode.clear();
  }
}

int do_openfile(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name open-mode")) return 0;
  std::string name = optargv[1], mode = optargv[2];
  // Opening a name again replaces its old stream, so a name never has two entries. It also frees a
  // slot: with all 20 in use, one of the open files can still be reopened. The old stream stays
  // closed even if the new open fails.
  CloseFile(name.c_str());
  // A free slot first: a file that cannot be registered is not opened (nor,
  // for "w", emptied).
  AsciiFile* slot = nullptr;
  for (AsciiFile& f : files)
    if (!f.stream) {
      slot = &f;
      break;
    }
  // A full table and a failed fopen both end as a null stream and give the same error message.
  FILE* stream = slot ? std::fopen(name.c_str(), mode.c_str()) : nullptr;
  if (!stream) {
    ReportError("unable to open file '%s' with mode '%s'\n", name.c_str(), mode.c_str());
    return 0;
  }
  // The slot is filled only once fopen has succeeded, so a failed open leaves it free.
  slot->name = name;
  slot->mode = mode;
  slot->stream = stream;
  return 1;
}

int do_closefile(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name")) return 0;
  if (CloseFile(optargv[1])) return 1;
  ReportError("unable to close file '%s'\n", optargv[1]);
  return 0;
}

int do_flushfile(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name")) return 0;
  FILE* f = GetFile(optargv[1]);
  if (!f) {
    ReportError("file '%s' is not open \n", optargv[1]);
    return 0;
  }
  std::fflush(f);
  OK();
  return 1;
}

int do_checkeof(int argc, char** argv) {
  if (!parse_plain(argc, argv, "file-name")) return 0;
  FILE* f = GetFile(optargv[1]);
  if (!f) {
    ReportError("file '%s' is not open\n", optargv[1]);
    return 0;
  }
  // feof turns true only after a read has run into the end of the file. Right after the last
  // complete line has been read the result is still 0, and it becomes 1 after the next readfile. A
  // file that is not open also gives 0, but with an error message.
  return std::feof(f) ? 1 : 0;
}

void do_showfiles(int, char**) {
  std::printf("\nOPEN ASCII FILES\n");
  std::printf("-----------------\n");
  for (const AsciiFile& f : files)
    if (f.stream) std::printf("%-20s %s\n", f.name.c_str(), f.mode.c_str());
  std::printf("\n");
}

// Without -format the arguments are joined by single blanks: a and b give "a b". With -format each
// argument is formatted separately and nothing is put between them, so "%3s" gives "  a  b".
int do_writefile(int argc, char** argv) {
  initopt(argc, argv, "file-name [arguments...] -nonewline -format str");
  bool newline = true;
  bool have_format = false;
  std::string format = "%s";
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (!std::strcmp(Q_optopt, "-nonewline")) {
      newline = false;
    } else if (!std::strcmp(Q_optopt, "-format")) {
      have_format = true;
      // Has to be copied here: during the option loop optargv[1] is the option's argument, and
      // after the loop it is the file name.
      format = optargv[1];
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return 0;
  }
  std::string name = optargv[1];
  FILE* f = GetFile(name.c_str());
  if (!f) {
    ReportError("file '%s' is not open \n", name.c_str());
    return 0;
  }
  std::string text;
  // A trial run with an empty argument, so that a bad format is reported before anything has been
  // written to the file.
  if (have_format && !FormatOne(format, "", text)) {
    ReportError("writefile: the format '%s' may hold one %%s conversion and no other\n", format.c_str());
    return 0;
  }
  for (int i = 2; i < optargc; ++i) {
    if (!have_format && i > 2 && std::fputc(' ', f) == EOF) {
      ReportError("unable to write to file '%s'\n", name.c_str());
      return 0;
    }
    // The result needs no test, because the format has either passed the trial above or is the
    // default "%s".
    FormatOne(format, optargv[i], text);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
      ReportError("unable to write to file '%s'\n", name.c_str());
      return 0;
    }
  }
  if (newline) std::fputc('\n', f);
  OK();
  return 1;
}

char** do_readfile(int argc, char** argv) {
  initopt(argc, argv, "file-name -linemode");
  bool linemode = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1)
    if (!std::strcmp(Q_optopt, "-linemode")) linemode = true;
  if (status < 0) {
    printoptusage(argc, argv);
    return EmptyList();
  }
  FILE* f = GetFile(optargv[1]);
  if (!f) {
    ReportError("file '%s' is not open \n", optargv[1]);
    return EmptyList();
  }
  // Holds 999 characters and the terminating null. The rest of a longer line stays in the stream
  // and is returned by the next call.
  char buffer[1000];
  if (!std::fgets(buffer, sizeof buffer, f)) {
    if (std::ferror(f)) {
      ReportError("cannot read from file '%s'\n", optargv[1]);
      return EmptyList();
    }
    // The end of the file gives one empty word, while a read error gives an empty list. With
    // -linemode a blank line gives the same single empty word, so a script needs the eof command
    // to tell the two apart.
    return WordList({""});
  }
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (linemode) return WordList({line});
  int n = 0;
  char** words = nullptr;
  StringToArgList(line.c_str(), &n, &words);
  return words ? words : EmptyList();
}

// ---- help, version, notes --------------------------------------------------------------------

// The help folder shipped with the program: "help" beside the executable
// (where the build makes it), else share/korvale/help beside its bin
// (where it is installed); "" when there is none.
static std::string ShippedHelpDirectory() {
  if (!progname) return "";
  // The directory is what comes before the last slash: "/opt/bin/prog" tries "/opt/bin/help" and
  // then "/opt/bin/../share/korvale/help". A name without a slash is looked up from the current
  // directory.
  std::string own = progname;
  size_t slash = own.rfind('/');
  own = slash == std::string::npos ? "." : own.substr(0, slash);
  for (const std::string& dir : {own + "/help", own + "/../share/korvale/help"}) {
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  }
  return "";
}

void do_help(int argc, char** argv) {
  initopt(argc, argv, "[topic] -helpdir directory ...");
  // The first -helpdir of a command drops the list kept from earlier commands, and further ones in
  // the same command add to it: "-helpdir a b -helpdir c" leaves "a b c".
  bool replaced = false;
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    if (std::strcmp(Q_optopt, "-helpdir")) continue;
    std::string dirs;
    for (int i = 1; i < optargc; ++i) dirs.append(i > 1 ? " " : "").append(optargv[i]);
    if (!replaced)
      help_dirs = dirs;
    else
      help_dirs += " " + dirs;
    replaced = true;
  }
  if (status < 0 || optargc > 2) {
    printoptusage(argc, argv);
    return;
  }
  std::string topic = optargc > 1 ? optargv[1] : "";
  // The topic becomes part of a path: it must name a file of the help
  // directory, not reach outside it.
  if (topic.find('/') != std::string::npos || topic.find("..") != std::string::npos) {
    ReportError("help: '%s' is not a help topic\n", topic.c_str());
    return;
  }
  // The default is worked out only while no list is kept, and KORVALE_HELP goes before the shipped
  // folder. The choice is stored, so a later change of the environment has no effect once a
  // directory is set.
  if (help_dirs.empty()) {
    const char* env = std::getenv("KORVALE_HELP");
    std::string shipped = ShippedHelpDirectory();
    if (!env && shipped.empty()) {
      std::printf("Must specify a help directory. No default available\n");
      return;
    }
    help_dirs = env ? env : shipped;
  }
  // Blanks and tabs separate the directories, so a directory name cannot contain one. Runs of them
  // count as one separator, and at most 100 directories are used.
  std::vector<std::string> dirs;
  size_t pos = 0;
  while (pos < help_dirs.size() && dirs.size() < 100) {
    size_t start = help_dirs.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = help_dirs.find_first_of(" \t", start);
    if (end == std::string::npos) end = help_dirs.size();
    dirs.push_back(help_dirs.substr(start, end - start));
    pos = end;
  }
  // The first directory that has the file answers, and the rest are not opened.
  for (const std::string& dir : dirs) {
    std::string path = topic.empty() ? dir + "/README" : dir + "/" + topic + ".txt";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    std::printf("\n");
    char line[1001];
    int redirects = 0;
    while (std::fgets(line, sizeof line, f)) {
      // A line starting with "##" hands over to another topic of the same directory. What was
      // printed before it stays, and the rest of the current file is not read.
      if (std::strncmp(line, "##", 2) != 0) {
        std::fputs(line, stdout);
        continue;
      }
      // The name ends at the first blank, tab or newline: "##intro more" leads to "intro". It is
      // copied because the next fgets overwrites line.
      std::string next(line + 2, std::strcspn(line + 2, " \t\n"));
      std::fclose(f);
      // Stays null if the new name is refused or cannot be opened, so one test below covers both
      // cases.
      f = nullptr;
      std::string redirected = dir + "/" + next + ".txt";
      // A redirect may not leave the directory either, nor loop for ever.
      if (next.find('/') == std::string::npos && next.find("..") == std::string::npos && ++redirects <= 100)
        f = std::fopen(redirected.c_str(), "r");
      if (!f) {
        std::printf("could not find redirected helpfile '%s'\n", redirected.c_str());
        return;
      }
    }
    std::fclose(f);
    return;
  }
  if (topic.empty())
    std::printf("no help available in:\n");
  else
    std::printf("no help available for '%s' in:\n", topic.c_str());
  for (const std::string& dir : dirs) std::printf("'%s'\n", dir.c_str());
}

char* do_version(int, char**) { return CopyString(kKorvaleRelease); }

void do_notes(int argc, char** argv) {
  // A name given once stays in force for later notes commands. Without one the order is the name
  // already kept, then SIMNOTES, then "notes".
  if (argc > 1) notes_file = argv[1];
  if (notes_file.empty()) {
    const char* env = std::getenv("SIMNOTES");
    notes_file = env ? env : "notes";
  }
  // Append mode keeps earlier entries. This comes before the prompt and history are changed, so
  // the early return has nothing to restore.
  FILE* f = std::fopen(notes_file.c_str(), "a");
  if (!f) {
    std::printf("unable to open file %s\n", notes_file.c_str());
    return;
  }
  std::printf("using notes file '%s'\n", notes_file.c_str());
  std::printf("End with '.' alone on the last line\n");
  AlternatePrompt("->");
  // The old setting is saved so that typed notes stay out of the command history and history comes
  // back as it was, on or off.
  int history = IsHistoryEnabled();
  EnableHistory(0);
  std::fprintf(f, "+--------------------------------------------------------------------------+\n");
  std::fprintf(f, "%s\n\n", DateText().c_str());
  // The loop ends at a lone "." or at the end of the input; the "." itself is not written to the
  // file.
  std::string line;
  while (ReadTypedLine(line) && line != ".") std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
  AlternatePrompt(nullptr);
  EnableHistory(history);
}

// ---- aliases -------------------------------------------------------------------------------

const char* GetBinding(const char* command) {
  FuncEntry e = GetCommand(command);
  return e.function ? GetFuncName(e.function) : nullptr;
}

int do_alias(int argc, char** argv) {
  if (!parse_plain(argc, argv, "alias-name command-name")) return 0;
  FuncEntry e = GetCommand(optargv[2]);
  if (!e.function) {
    ReportError("%s: could not find command %s\n", argv[0], optargv[2]);
    return 0;
  }
  std::string type = e.type ? e.type : "";
  // The alias is bound to the function found now, not to the other command's name, so registering
  // that name again later does not change the alias.
  AddFuncEntry(optargv[1], e.function, type.c_str());
  OK();
  return 1;
}

void do_show_binding(int argc, char** argv) {
  if (!parse_plain(argc, argv, "command-name")) return;
  FuncEntry e = GetCommand(optargv[1]);
  if (!e.function) {
    ReportError("%s: could not find command %s\n", argv[0], optargv[1]);
    return;
  }
  const char* name = GetFuncName(e.function);
  // GetFuncName can give null, which must not be passed to a "%s" conversion.
  std::printf("'%s' is implemented by the C function '%s()'\n", optargv[1], name ? name : "???");
}

// ---- status -----------------------------------------------------------------------------------

float do_getstatus(int argc, char** argv) {
  initopt(argc, argv, "-time -step -memory");
  // Only one option is fetched, so the first one given decides the result. No option at all gives
  // the usage text and 0.
  int status = Q_getopt(argc, argv);
  if (status != 1) {
    printoptusage(argc, argv);
    return 0.0f;
  }
  if (!std::strcmp(Q_optopt, "-time")) return static_cast<float>(simulation_time);
  if (!std::strcmp(Q_optopt, "-step")) return static_cast<float>(GetCurrentStep());
  // A float holds whole numbers exactly only up to 16777216, so larger byte counts come back
  // rounded.
  return static_cast<float>(memusage());
}

void SimStatus() {
  std::printf("current simulation time = %f ; step = %d; dt = %e         \n", simulation_time, GetCurrentStep(),
              clock_value[0]);
}

void ProcessStatus() {
  double user = 0, sys = 0;
  rtd(&user, &sys);
  // The times are split into minutes and a remainder: 125.5 seconds print as 2:5.50. The memory
  // figure is an integer division, so 2900000 bytes show as 02.
  int umin = static_cast<int>(user / 60);
  int smin = static_cast<int>(sys / 60);
  long wall = static_cast<long>(SecondsSinceStart());
  std::printf("\nprocess status:  %d:%-5.2f user  %d:%-5.2f sys   %d:%02d real  %6.2ld Mbytes\n", umin,
              user - umin * 60.0, smin, sys - smin * 60.0, static_cast<int>(wall / 60), static_cast<int>(wall % 60),
              memusage() / 1000000);
}

void rstats(FILE* stream) {
  rtime(stream);
  // Starts zeroed, so a failing getrusage prints zeros and not stray values. Linux does not
  // maintain the shared, unshared and stack sizes or the swap count and reports them as 0.
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  std::fprintf(stream, "max set size in Kbytes \t= %ld\n", u.ru_maxrss);
  std::fprintf(stream, "shared memory size\t= %ld\n", u.ru_ixrss);
  std::fprintf(stream, "unshared data size\t= %ld\n", u.ru_idrss);
  std::fprintf(stream, "shared stack size\t= %ld\n", u.ru_isrss);
  std::fprintf(stream, "page reclaims\t\t= %ld\n", u.ru_minflt);
  std::fprintf(stream, "page faults\t\t= %ld\n", u.ru_majflt);
  std::fprintf(stream, "swaps\t\t\t= %ld\n", u.ru_nswap);
  std::fprintf(stream, "block inputs\t\t= %ld\n", u.ru_inblock);
  std::fprintf(stream, "block outputs\t\t= %ld\n", u.ru_oublock);
  std::fprintf(stream, "voluntary switches\t= %ld\n", u.ru_nvcsw);
  std::fprintf(stream, "involuntary switches\t= %ld\n", u.ru_nivcsw);
}

void element_count(Element* element) {
  if (!element) return;
  std::vector<StatusRow> rows;
  int buffer_class = ClassID("buffer");
  Element* next = element->next;
  element->next = nullptr;  // the element and what is below it, not its siblings
  CountTree(element, rows, buffer_class);
  // The link must be put back before anything else walks the tree, or the following siblings would
  // be lost from it.
  element->next = next;
  std::printf("'%s' element count:\n", Pathname(element));
  long count = 0, bytes = 0;
  for (const StatusRow& r : rows) {
    std::printf("%10ld %-15s %10ld bytes (%6.2f Mbytes)\n", r.count, r.name.c_str(), r.bytes, r.bytes / 1e6);
    count += r.count;
    bytes += r.bytes;
  }
  std::printf("----------------------------------------------------------\n");
  std::printf("%10ld %-15s %10ld bytes (%6.2f Mbytes)\n", count, "", bytes, bytes / 1e6);
  std::printf("\n");
  // This is the figure for the whole program, not the sum of the rows above.
  long total = memusage();
  std::printf("total memory usage : %ld bytes   ( %6.2f Mbytes )\n", total, total / 1e6);
}

void do_showstatus(int argc, char** argv) {
  initopt(argc, argv, "-process -element [element-name]");
  bool any = false;
  int status;
  // Options are carried out as they are read, so -process and -element can be combined, and a bad
  // option after a good one prints the usage text below output already shown.
  while ((status = Q_getopt(argc, argv)) == 1) {
    any = true;
    if (!std::strcmp(Q_optopt, "-process")) {
      ProcessStatus();
    } else if (!std::strcmp(Q_optopt, "-element")) {
      // Without a name, -element counts the whole tree from the root.
      Element* e = optargc > 1 ? GetElement(optargv[1]) : RootElement();
      if (e) element_count(e);
    }
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return;
  }
  if (!any) SimStatus();
}

void do_ps(int, char**) { rtime(stdout); }

// The text from DateText is a temporary that ends with this statement, so a copy is returned.
char* do_date(int, char**) { return CopyString(DateText().c_str()); }
