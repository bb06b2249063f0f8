// The command option parser. One global parse at a time, owned by the
// command being run; savopt/restoropt bracket a nested command's parse.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "sys/getopt.h"

// Cuts a command's usage text into declared options with word counts, then matches argv against
// them, one option per call. initopt comes first and leaves Q_optind on the first option word;
// each Q_getopt call that finds an option moves it past that option and its arguments and points
// optargv and optargc at them. Once the words run out, the last call turns these two back to the
// positional words, checks their count and closes the parse.
int Q_optind = 0;
char* Q_optopt = nullptr;
int Q_opterror = 0;
int optargc = 0;
char** optargv = nullptr;
OptionCommand optcmd = {nullptr, nullptr, 0, 0, nullptr};

// A word that reads whole as a number is an ordinary word even when a
// letter follows its dash: -inf and -nan, as a computed value prints them,
// pass like any other negative number.
int IsOptionWord(const char* w) {
  if (!w || w[0] != '-' || w[1] < 'a' || w[1] > 'z') return 0;
  char* end = nullptr;
  std::strtod(w, &end);
  // strtod must use up the whole word to make it a number: -inf is an argument, while -info stops
  // at the o and stays an option.
  return !(end != w && *end == '\0');
}

static bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// A declaration word that stands for "more words allowed" rather than one
// required word.
static bool is_optional_word(const char* w) {
  return w[0] == '[' || std::strcmp(w, "...") == 0;
}

static void free_options(OptionDecl* d) {
  while (d) {
    OptionDecl* next = d->next;
    std::free(d);
    d = next;
  }
}

// A finished parse keeps its words until the next parse starts, so that
// Q_optopt never points at freed memory.
static char* retired_spec = nullptr;
static OptionDecl* retired_options = nullptr;

static void free_retired() {
  FreeString(retired_spec);
  retired_spec = nullptr;
  free_options(retired_options);
  retired_options = nullptr;
}

// optcmd.usage is left set, so printoptusage still works once the parse is closed.
void uninitopt() {
  free_retired();
  FreeString(optcmd.spec);
  optcmd.spec = nullptr;
  free_options(optcmd.options);
  optcmd.options = nullptr;
}

void (*initopt_probe)(const char* usage) = nullptr;

int initopt(int argc, char** argv, const char* usage) {
  if (initopt_probe) initopt_probe(usage);
  uninitopt();
  optcmd.usage = usage;
  optcmd.nargs = 0;
  optcmd.varargs = 0;
  optcmd.spec = CopyString(usage ? usage : "");

  // Positional words come before the first option: for cmd a b -x 1 the scan stops at 3, and
  // optargc counts the command name too.
  int i = 1;
  while (i < argc && !IsOptionWord(argv[i])) i++;
  optargc = i;
  Q_optind = i;
  optargv = argv;
  Q_optopt = nullptr;

  OptionDecl* current = nullptr;
  char* p = optcmd.spec;
  while (*p) {
    while (*p && is_blank(*p)) p++;
    if (!*p) break;
    char* word = p;
    while (*p && !is_blank(*p)) p++;
    // The word is ended in place; p steps on only when a blank was there, or the loop would run
    // past the end of the text.
    if (*p) *p++ = '\0';
    // Words after an option count towards it, those before any option towards the command: file
    // -range lo hi -v ... gives one positional word, two for -range and an open count for -v.
    if (IsOptionWord(word)) {
      OptionDecl* d = static_cast<OptionDecl*>(std::calloc(1, sizeof(OptionDecl)));
      if (!d) {
        std::perror("initopt");
        return -1;
      }
      d->name = word;
      d->next = optcmd.options;
      optcmd.options = d;
      current = d;
    } else if (is_optional_word(word)) {
      if (current)
        current->varargs = 1;
      else
        optcmd.varargs = 1;
    } else {
      if (current)
        current->nargs++;
      else
        optcmd.nargs++;
    }
  }
  Q_opterror = 0;
  return 0;
}

static bool is_prefix(const char* w, const char* name) {
  return std::strncmp(w, name, std::strlen(w)) == 0;
}

int Q_getopt(int argc, char** argv) {
  const char* cmd = argv && argv[0] ? argv[0] : "";
  if (!optcmd.spec) {
    std::fprintf(
        stderr,
        "Q_getopt: called before initopt or after all arguments have been processed (this is a bug)\n");
    std::fprintf(stderr, "        command == '%s'\n", cmd);
    return OPT_NOTACTIVE;
  }
  if (Q_optind < argc) {
    const char* w = argv[Q_optind];
    if (!IsOptionWord(w)) {
      std::fprintf(stderr, "%s: Expecting a command option, found '%s'\n", cmd, w ? w : "");
      return OPT_BADOPTION;
    }
    OptionDecl* match = nullptr;
    // The search goes on after a hit to catch a second one: with -size and -step declared, -s is
    // ambiguous and -st picks -step.
    for (OptionDecl* d = optcmd.options; d; d = d->next) {
      if (!is_prefix(w, d->name)) continue;
      if (match) {
        std::fprintf(stderr, "%s: Ambiguous command option '%s'\n", cmd, w);
        return OPT_BADOPTION;
      }
      match = d;
    }
    if (!match) {
      // Reached only when no declared option fits, so a command's own options take precedence over
      // these two.
      if (is_prefix(w, "-help")) return OPT_HELP;
      if (is_prefix(w, "-usage")) return OPT_USAGE;
      std::fprintf(stderr, "%s: Unknown command option '%s'\n", cmd, w);
      return OPT_BADOPTION;
    }
    optargv = &argv[Q_optind];
    Q_optopt = match->name;
    int n = 0;
    Q_optind++;
    // Negative numbers are not option words, so -range -5 10 collects two arguments and optargc
    // becomes 3, counting the option itself.
    while (Q_optind < argc && !IsOptionWord(argv[Q_optind])) {
      n++;
      Q_optind++;
    }
    if (n < match->nargs) {
      std::fprintf(stderr, "%s: Too few arguments to command option '%s'\n", cmd, match->name);
      return OPT_BADCOUNT;
    }
    if (n > match->nargs && !match->varargs) {
      std::fprintf(stderr, "%s: Too many arguments to command option '%s'\n", cmd, match->name);
      return OPT_BADCOUNT;
    }
    optargc = n + 1;
    return OPT_OPTION;
  }

  int nargs = optcmd.nargs;
  int varargs = optcmd.varargs;
  // The parse is closed before the positional count is checked, so a bad count ends it as well; a
  // further call then returns OPT_NOTACTIVE.
  free_retired();
  retired_spec = optcmd.spec;
  retired_options = optcmd.options;
  optcmd.spec = nullptr;
  optcmd.options = nullptr;
  optargv = argv;
  int p = 0;
  for (int i = 1; i < argc && !IsOptionWord(argv[i]); i++) p++;
  optargc = p + 1;
  if (p < nargs) {
    std::fprintf(stderr, "%s: Too few command arguments\n", cmd);
    return OPT_BADCOUNT;
  }
  if (p > nargs && !varargs) {
    std::fprintf(stderr, "%s: Too many command arguments\n", cmd);
    return OPT_BADCOUNT;
  }
  return OPT_DONE;
}

void printoptusage(int argc, char** argv) {
  (void)argc;
  if (!optcmd.usage) return;
  std::fprintf(stderr, "usage: %s %s\n", argv && argv[0] ? argv[0] : "", optcmd.usage);
}

bool parse_plain(int argc, char** argv, const char* usage) {
  initopt(argc, argv, usage);
  int status;
  // Options that fit are passed over; -help and -usage come back negative and so print the usage
  // line too.
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
  }
  if (status < 0) {
    printoptusage(argc, argv);
    return false;
  }
  return true;
}

OptionState* savopt() {
  OptionState* s = static_cast<OptionState*>(std::malloc(sizeof(OptionState)));
  if (s) {
    s->optind = Q_optind;
    s->opterror = Q_opterror;
    s->optopt = Q_optopt;
    s->optargc = optargc;
    s->optargv = optargv;
    // The copy takes over the words and options, so both pointers are cleared below; otherwise the
    // nested initopt would free them.
    s->cmd = optcmd;
  } else {
    // Without room to keep it the state cannot be handed back, so it is
    // released rather than leaked into the nested parse.
    uninitopt();
  }
  optcmd.spec = nullptr;
  optcmd.options = nullptr;
  return s;
}

void restoropt(OptionState* s) {
  if (!s) return;
  // Frees the nested parse's words before optcmd is overwritten, which would lose them.
  uninitopt();
  Q_optind = s->optind;
  Q_opterror = s->opterror;
  Q_optopt = s->optopt;
  optargc = s->optargc;
  optargv = s->optargv;
  optcmd = s->cmd;
  std::free(s);
}
