// The option parser every command uses: the usage text is both the
// declaration of a command's arguments and the line printed when they do
// not fit. Options may be shortened to a unique prefix; -help and -usage
// work for every command.
#pragma once

struct OptionDecl {
  char* name;   // as declared, pointing into OptionCommand::spec
  int nargs;    // required argument words
  int varargs;  // 1 when more are allowed
  OptionDecl* next;
};

struct OptionCommand {
  char* spec;           // private copy of the usage text, cut into words; NULL: no parse active
  const char* usage;    // the caller's text, for printoptusage
  int nargs;            // required positional words
  int varargs;          // 1 when more positional words are allowed
  OptionDecl* options;  // latest declared first
};

struct OptionState {
  int optind;
  int opterror;
  char* optopt;
  int optargc;
  char** optargv;
  OptionCommand cmd;
};

extern int Q_optind;
extern char* Q_optopt;
extern int Q_opterror;
extern int optargc;
extern char** optargv;
extern OptionCommand optcmd;

// Result codes of Q_getopt.
enum : int {
  OPT_OPTION = 1,      // an option matched; Q_optopt and optargv/optargc describe it
  OPT_DONE = 0,        // no options left, positional count fits
  OPT_BADOPTION = -1,  // unknown, ambiguous, or a non-option where one was expected
  OPT_BADCOUNT = -2,   // wrong number of words for an option or the positionals
  OPT_NOTACTIVE = -4,  // called with no parse active
  OPT_HELP = -5,       // -help or a prefix of it
  OPT_USAGE = -6,      // -usage or a prefix of it
};

// 1 when w is "-" followed by a lower-case ASCII letter.
int IsOptionWord(const char* w);

int initopt(int argc, char** argv, const char* usage);
// Called by initopt with the usage text before any parse when set: the help
// page generator runs each command in a child process to learn its usage
// line, and the hook ends the child there, before the command does anything.
extern void (*initopt_probe)(const char* usage);
int Q_getopt(int argc, char** argv);
void printoptusage(int argc, char** argv);
// The whole parse of a command that has no options of its own: false (after
// the usage line) when the words do not fit `usage`.
bool parse_plain(int argc, char** argv, const char* usage);
void uninitopt();
OptionState* savopt();
void restoropt(OptionState* state);
