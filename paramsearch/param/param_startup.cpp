// The parameter-search library's loader: field tables, actions, the
// parameter-table object types and the library's commands, and the
// commands every table type shares (setsearch, shiftarg, remarg).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "param_info.h"
#include "paramsearch/param/param.h"
#include "paramsearch/param/param_struct.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

constexpr const char* kAuthor = "KORVALE parameter-search library, 2026";

const ObjectRow kParamObjects[] = {
    {OBJECT_ROW("paramtableGA", paramtableGA_type, ParamtableGA),
     {"param"},
     {{"CREATE"}, {"TABCREATE"}, {"DELETE"}, {"TABDELETE"}, {"INITSEARCH"}, {"RANDOMIZE"}, {"UPDATE_PARAMS"},
      {"REPRODUCE"}, {"CROSSOVER"}, {"MUTATE"}, {"FITSTATS"}, {"RECENTER"}, {"RESTART"}, {"SAVE"},
      {"SAVEBEST"}, {"RESTORE"}, {"RESTOREBEST"}, {"CHECK"}, {"COPY"}},
     {},
     {{"generation", FIELD_READWRITE, "generation number"},
      {"num_tables", FIELD_READONLY, "# of param tables"},
      {"num_params", FIELD_READONLY, "# of params per table"},
      {"num_params_to_search", FIELD_READONLY, "# of params to search over"},
      {"search", FIELD_READWRITE, "flags: 1 = search this param"},
      {"type", FIELD_READWRITE, "param types"},
      {"center", FIELD_READWRITE, "center values of param table"},
      {"range", FIELD_READWRITE, "range values of param table"},
      {"label", FIELD_READWRITE, "labels of params"},
      {"best", FIELD_READWRITE, "best matching param values"},
      {"best_match", FIELD_READWRITE, "best match (fitness) value so far"},
      {"filename", FIELD_READWRITE, "where param file info is stored"},
      {"alloced", FIELD_READONLY, "flag: are tables allocated?"},
      {"param_size", FIELD_READONLY, "size of params in bytes", "4"},
      {"bits_per_parameter", FIELD_HIDDEN, "size of params in bits"},
      {"max_parameter", FIELD_HIDDEN, "max size of param in bit rep"},
      {"param", FIELD_READWRITE, "2D parameter array"},
      {"temp", FIELD_HIDDEN, "2D parameter array for temp storage"},
      {"fitness", FIELD_READWRITE, "fitness values for param sets"},
      {"tempfitness", FIELD_HIDDEN, "temp storage of fitness values"},
      {"fitrank", FIELD_HIDDEN, "fitness ranks in order"},
      {"min_fitness", FIELD_READONLY, "minimum fitness value"},
      {"max_fitness", FIELD_READONLY, "maximum fitness value"},
      {"avg_fitness", FIELD_READONLY, "average fitness value"},
      {"stdev_fitness", FIELD_READONLY, "std dev of fitness values"},
      {"min_fitness_index", FIELD_READONLY, "index of min fit in fit array"},
      {"max_fitness_index", FIELD_READONLY, "index of max fit in fit array"},
      {"normfitness", FIELD_READONLY, "normalized fitness values"},
      {"cumulfitness", FIELD_READONLY, "cumulative norm fitness values"},
      {"selectindex", FIELD_HIDDEN, "available indices of param tables"},
      {"preserve", FIELD_READWRITE, "# of best matches to retain", "1"},
      {"crossover_type", FIELD_READWRITE, "type of CO algorithm", "1"},
      {"crossover_probability", FIELD_READWRITE, "probability of CO", "0.5"},
      {"crossover_number", FIELD_READWRITE, "# of COs per param string", "1"},
      {"crossover_break_param", FIELD_READWRITE, "0 = COs can't break params", "0"},
      {"mutation_probability", FIELD_READWRITE, "prob of mutation per bit", "0.01"},
      {"use_gray_code", FIELD_READWRITE, "flag: use Gray code encoding", "1"},
      {"do_restart", FIELD_READWRITE, "1 = restart periodically", "1"},
      {"restart_after", FIELD_READWRITE, "restart after N bad gens", "25"},
      {"restart_count", FIELD_READONLY, "count of unproductive gens", "0"},
      {"old_fitness", FIELD_READONLY, "fit val we have to beat", "0.0"},
      {"restart_thresh", FIELD_READWRITE, "threshold for restarting", "1.0"}},
     "An object for storing parameter tables and \ncomputing the next generation according to a \ngenetic "
     "algorithm.\n",
     kAuthor},
};

struct ActionName {
  const char* name;
  int number;
};
const ActionName kActions[] = {
    {"TABCREATE", TABCREATE},     {"TABDELETE", TABDELETE},   {"RANDOMIZE", RANDOMIZE},
    {"REPRODUCE", REPRODUCE},     {"CROSSOVER", CROSSOVER},   {"INVERT", INVERT},
    {"MUTATE", MUTATE},           {"FITSTATS", FITSTATS},     {"RECENTER", RECENTER},
    {"UPDATE_PARAMS", UPDATE_PARAMS}, {"ACCEPT", ACCEPT},     {"DISPLAY", DISPLAY},
    {"SAVE3", SAVE3},             {"RESTORE3", RESTORE3},     {"INITSEARCH", INITSEARCH},
    {"RESTART", RESTART},         {"EVALUATE", EVALUATE},     {"DISPLAY2", DISPLAY2},
    {"RESTART2", RESTART2},       {"LOADBEST", LOADBEST},     {"UPDATE_PARAMS2", UPDATE_PARAMS2},
    {"LOADTRACE", LOADTRACE},     {"NEXTTRACE", NEXTTRACE},   {"RESETALL", RESETALL},
    {"SAVEBEST", SAVEBEST},       {"RESTOREBEST", RESTOREBEST},
};

// Lengths of the arrays behind the tables' pointer fields, so that an
// indexed field access past their end is refused.
long ParamExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  if (!info || !info->name || std::strncmp(info->name, "paramtableGA_type.", 18) != 0) return -1;
  const paramtableGA_type* t = reinterpret_cast<const paramtableGA_type*>(owner);
  if (!t->alloced) return 0;
  const void* per_param[] = {t->search, t->type, t->center, t->range, t->label, t->best};
  for (const void* p : per_param)
    if (p == pointer) return t->num_params;
  const void* per_table[] = {t->param, t->temp, t->fitness, t->tempfitness, t->fitrank,
                             t->normfitness, t->cumulfitness, t->selectindex};
  for (const void* p : per_table)
    if (p == pointer) return t->num_tables;
  for (int r = 0; r < t->num_tables; ++r)
    if (t->param[r] == pointer || t->temp[r] == pointer) return t->num_params;
  return -1;
}

// The one process-wide remainder of shiftarg.
constexpr size_t kArgBufferSize = 10000;
std::string remainder_argstr;

const CommandRow kGACommands[] = {
    COMMAND_ROW("getparamGA", do_getparamGA, "double"),
    COMMAND_ROW("setparamGA", do_setparamGA, "void"),
    COMMAND_ROW("initparamGA", do_initparamGA, "int"),
};

const CommandRow kSharedCommands[] = {
    COMMAND_ROW("setsearch", do_setsearch, "int"),
    COMMAND_ROW("shiftarg", ShiftArg, "char*"),
    COMMAND_ROW("remarg", RemArg, "char*"),
};

}  // namespace

int SetSearchFlags(short* search, int n, int* count_field, int count, char** words, int all, int not_, int add) {
  if (all) {
    for (int i = 0; i < n; ++i) search[i] = 1;
    return 1;
  }
  if (not_)
    for (int i = 0; i < n; ++i) search[i] = 1;
  else if (!add)
    for (int i = 0; i < n; ++i) search[i] = 0;
  std::vector<long> indices;
  for (int w = 2; w < count; ++w) {
    long v = std::strtol(words[w], nullptr, 10);
    if (v < 0 || v >= n) {
      ParamError("setsearch: parameter index %ld is out of range!\n", v);
      return 0;
    }
    indices.push_back(v);
  }
  for (long v : indices) search[v] = not_ ? 0 : 1;
  if (count_field) {
    int c = 0;
    for (int i = 0; i < n; ++i)
      if (search[i] == 1) ++c;
    *count_field = c;
  }
  return 1;
}

int do_setsearch(int argc, char** argv) {
  const char* usage = "path [param1] [param2] ... -all -not -add";
  int all = 0, not_ = 0, add = 0;
  initopt(argc, argv, usage);
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-all")) all = 1;
    else if (!std::strcmp(Q_optopt, "-not")) not_ = 1;
    else if (!std::strcmp(Q_optopt, "-add")) add = 1;
  }
  if (status != OPT_DONE || optargc < 2) {
    printoptusage(argc, argv);
    return 0;
  }
  if (all && not_) {
    ParamError("setsearch: -all and -not options are mutually exclusive!");
    return 0;
  }
  if (not_ && add) {
    ParamError("setsearch: -not and -add options are mutually exclusive!");
    return 0;
  }
  // The positional words stay valid in a copy: optargv is the parser's.
  std::vector<std::string> held(optargv, optargv + optargc);
  std::vector<char*> words;
  for (std::string& s : held) words.push_back(s.data());
  words.push_back(nullptr);
  Element* e = GetElement(words[1]);
  if (!e) {
    ParamError("setsearch: no element %s\n", words[1]);
    return 0;
  }
  const char* type = e->object ? e->object->name : "";
  if (!std::strcmp(type, "paramtableGA")) return SetSearchGA(optargc, words.data(), all, not_, add);
  ParamError("setsearch: The object %s cannot be used with this function.\n", e->name);
  return 0;
}

char* ShiftArg(int argc, char** argv) {
  initopt(argc, argv, "argument_string");
  if (Q_getopt(argc, argv) != OPT_DONE || optargc != 2) {
    printoptusage(argc, argv);
    return CopyString("");
  }
  std::string arg = optargv[1];
  if (arg.size() >= kArgBufferSize) {
    ParamError("shiftarg: argument of %zu characters is too long (at most %zu)\n", arg.size(), kArgBufferSize - 1);
    return CopyString("");
  }
  size_t start = arg.find_first_not_of(" \t");
  if (start == std::string::npos) {
    remainder_argstr.clear();
    return CopyString("");
  }
  size_t end = arg.find_first_of(" \t", start);
  std::string word = arg.substr(start, end == std::string::npos ? std::string::npos : end - start);
  remainder_argstr = end == std::string::npos ? std::string() : arg.substr(end);
  return CopyString(word.c_str());
}

char* RemArg(int argc, char** argv) {
  initopt(argc, argv, "");
  if (Q_getopt(argc, argv) != OPT_DONE || optargc != 1) {
    printoptusage(argc, argv);
    return CopyString("");
  }
  return CopyString(remainder_argstr.c_str());
}

void STARTUP_param() {
  EnsureClass("param");
  for (const ActionName& a : kActions) AddAction(a.name, a.number);
  AddPointerExtentFunc(ParamExtent);
  RegisterObjectTable(kParamObjects);
  AddCommandRows(kGACommands);
  AddCommandRows(kSharedCommands);
}

void LIBRARY_param() {
  LibraryHeader("param", LibraryDate());
  DATA_param();
  STARTUP_param();
}
