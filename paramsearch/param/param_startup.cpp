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

// Describes five parameter tables as static rows and registers them with the simulator, together
// with the commands that work on them. A row ties a struct type and its handler function to action
// names, field access rights and help text. LIBRARY_param is the entry point: it runs the data
// step and then STARTUP_param, which registers the class and actions before the objects that name
// them. Once registered, ParamExtent answers how long the array behind a table field is.
// do_setsearch picks a table's own routine by object name, while ShiftArg and RemArg communicate
// through one shared string, so their call order matters.
constexpr const char* kAuthor = "KORVALE parameter-search library, 2026";

// A row holds the name, struct type and handler, then the class, the accepted actions, an empty
// list, the fields, the help text and the author. ParamExtent gives num_params as the length of
// this type's pointer fields other than filename, so an array field of another length needs its
// own case there before it is listed here.
const ObjectRow kBFObjects[] = {
    {OBJECT_ROW("paramtableBF", paramtableBF_type, ParamtableBF),
     {"param"},
     {{"CREATE"}, {"TABCREATE"}, {"DELETE"}, {"TABDELETE"}, {"INITSEARCH"}, {"EVALUATE"}, {"UPDATE_PARAMS"},
      {"SAVE"}, {"SAVEBEST"}, {"RESTORE"}, {"RESTOREBEST"}, {"DISPLAY"}, {"CHECK"}, {"COPY"}},
     {},
     {{"iteration_number", FIELD_READONLY, "number of simulations so far"},
      {"num_params", FIELD_READONLY, "number of parameters in the table"},
      {"num_params_to_search", FIELD_READONLY, "number of parameters to search over"},
      {"search", FIELD_READWRITE, "which parameters to search over"},
      {"type", FIELD_READWRITE, "array of type of parameter"},
      {"range", FIELD_READWRITE, "array of range values of parameter table"},
      {"min", FIELD_READWRITE, "array of minimum values of parameter table"},
      {"max", FIELD_READWRITE, "array of maximum values of parameter table"},
      {"label", FIELD_READWRITE, "array of labels of parameters"},
      {"current", FIELD_READONLY, "array of current values of parameter table"},
      {"current_match", FIELD_READONLY, "match of most recent simulation"},
      {"best", FIELD_READONLY, "array of best parameter values so far"},
      {"best_match", FIELD_READONLY, "best match so far (bookkeeping only)"},
      {"new_best_match", FIELD_READONLY, "flag: 1 if last match was the best so far"},
      {"done", FIELD_READONLY, "flag: if 1, search is finished."},
      {"filename", FIELD_READWRITE, "name of file to store parameters etc. in"},
      {"alloced", FIELD_READONLY, "flag for whether the tables are allocated"},
      {"orig", FIELD_READWRITE, "array of original values of parameter table"},
      {"search_divisions", FIELD_READWRITE, "number of divisions per parameter"},
      {"search_rangemod", FIELD_READWRITE, "fraction of full range to search over"},
      {"search_count", FIELD_READONLY, "where we are in the search"},
      {"search_range", FIELD_HIDDEN, "actual ranges to search over"}},
     "An object for storing a parameter table and computing \nmatch values for specified regions of parameter space.\n",
     kAuthor},
};

// The progress of the search is kept in fields such as state, deriv_state and linemin_brent_state,
// so it stays with the element from one action to the next. center, range, min, max and current
// have a hidden twin whose name begins with real. Three arrays here are not num_params long:
// deriv_matrix, linemin_bracket and linemin_mbracket have fixed lengths in ParamExtent, which must
// change along with their allocation.
const ObjectRow kCGObjects[] = {
    {OBJECT_ROW("paramtableCG", paramtableCG_type, ParamtableCG),
     {"param"},
     {{"CREATE"}, {"TABCREATE"}, {"DELETE"}, {"TABDELETE"}, {"INITSEARCH"}, {"RANDOMIZE"}, {"EVALUATE"},
      {"UPDATE_PARAMS"}, {"UPDATE_PARAMS2"}, {"LOADBEST"}, {"RESTART"}, {"SAVE"}, {"SAVEBEST"}, {"RESTORE"},
      {"RESTOREBEST"}, {"DISPLAY"}, {"CHECK"}, {"COPY"}, {"SET"}},
     {},
     {{"iteration_number", FIELD_READONLY, "number of simulations so far"},
      {"num_params", FIELD_READWRITE, "number of parameters"},
      {"num_params_to_search", FIELD_READONLY, "number of params to search over"},
      {"search", FIELD_READWRITE, "flags: 1 = param is in search"},
      {"type", FIELD_READWRITE, "of param: 0: additive, 1: multiplicative"},
      {"center", FIELD_READWRITE, "actual center of parameter values"},
      {"realcenter", FIELD_HIDDEN, "actual center of parameter values"},
      {"range", FIELD_READWRITE, "of parameter values"},
      {"realrange", FIELD_HIDDEN, "actual range of parameter values"},
      {"min", FIELD_READWRITE, "of parameter values"},
      {"realmin", FIELD_HIDDEN, "actual min of parameter values"},
      {"max", FIELD_READWRITE, "of parameter values"},
      {"realmax", FIELD_HIDDEN, "actual max of parameter values"},
      {"label", FIELD_READONLY, "label of parameter"},
      {"current", FIELD_READONLY, "array of current parameter values"},
      {"realcurrent", FIELD_HIDDEN, "actual current parameter values"},
      {"current_match", FIELD_READONLY, "match of most recent simulation"},
      {"best", FIELD_READONLY, "best parameter values"},
      {"best_match", FIELD_READONLY, "best match value"},
      {"new_best_match", FIELD_READONLY, "flag: 1 if last match was the best so far"},
      {"done", FIELD_READONLY, "flag: 1 means search is done"},
      {"filename", FIELD_READWRITE, "where param file information is stored"},
      {"alloced", FIELD_READONLY, "flag for whether the tables are allocated"},
      {"linemin_number", FIELD_READONLY, "which line minimization we're doing"},
      {"state", FIELD_READONLY, "of parameter search"},
      {"deriv_method", FIELD_READWRITE, "0 = proper; 1 = quick-and-dirty", "0"},
      {"orig_param", FIELD_HIDDEN, "original parameter value"},
      {"h", FIELD_HIDDEN, "spatial step size, for deriv calc"},
      {"h_init", FIELD_HIDDEN, "initial spatial step size"},
      {"deriv_count", FIELD_HIDDEN, "# func evaluations for a given deriv"},
      {"deriv_state", FIELD_HIDDEN, "state of derivative routines"},
      {"deriv_index", FIELD_READONLY, "index of param we're taking deriv of"},
      {"deriv_h_init", FIELD_READWRITE, "init vals of h to use in deriv calc"},
      {"deriv_h_decrease", FIELD_READWRITE, "how fast to decrease h"},
      {"deriv_h_min", FIELD_READWRITE, "lowest permissible value of h"},
      {"deriv_matrix", FIELD_HIDDEN, "internal storage for deriv calcs"},
      {"deriv", FIELD_READONLY, "array of d(match)/d(param)"},
      {"g", FIELD_HIDDEN, "internal vector"},
      {"dir", FIELD_READONLY, "direction vector"},
      {"tolerance", FIELD_READWRITE, "tolerance of param search"},
      {"linemin_state", FIELD_HIDDEN, "overall state of line min routines"},
      {"linemin_init", FIELD_HIDDEN, "flag: 1 = first line min"},
      {"linemin_bracket_state", FIELD_HIDDEN, "state of bracketing routine"},
      {"linemin_bracket", FIELD_HIDDEN, "3 points bracketing line min"},
      {"linemin_mbracket", FIELD_HIDDEN, "match values at bracket points"},
      {"linemin_brent_state", FIELD_HIDDEN, "state of Brent routines"},
      {"linemin_point", FIELD_HIDDEN, "point on line we're simulating"},
      {"linemin_match", FIELD_HIDDEN, "match value at linemin_point"},
      {"prev_linemin_match", FIELD_HIDDEN, "previous linemin match"},
      {"linemin_origin", FIELD_HIDDEN, "point where line min starts at"},
      {"linemin_tolerance", FIELD_READWRITE, "tolerance of line min routines"}},
     "An object for storing a parameter table and computing\nnew parameter values using a conjugate gradient\nalgorithm.\n",
     kAuthor},
};

// This type holds many parameter sets at once. param and temp are indexed first by table and then
// by parameter, while fitness and its companions have one entry per table: with 50 tables of 8
// parameters, param has 50 rows of 8 values and fitness has 50 entries. The optional fourth string
// of a field is its default as text, for example 0.01 for mutation_probability.
const ObjectRow kGAObjects[] = {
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

// simplex and simplex_match have one entry more than there are parameters, because a simplex in n
// dimensions has n + 1 corners; ParamExtent handles these two separately. A new per-corner array
// has to be added to that test as well, or its last entry will be out of reach.
const ObjectRow kSAObjects[] = {
    {OBJECT_ROW("paramtableSA", paramtableSA_type, ParamtableSA),
     {"param"},
     {{"CREATE"}, {"TABCREATE"}, {"DELETE"}, {"TABDELETE"}, {"INITSEARCH"}, {"EVALUATE"}, {"UPDATE_PARAMS"},
      {"RECENTER"}, {"RESTART"}, {"RESTART2"}, {"SAVE"}, {"SAVEBEST"}, {"RESTORE"}, {"DISPLAY"}, {"DISPLAY2"},
      {"CHECK"}, {"COPY"}, {"SET"}},
     {},
     {{"iteration_number", FIELD_READONLY, "# iterations in sim so far"},
      {"num_params", FIELD_READWRITE, "# of parameters"},
      {"num_params_to_search", FIELD_READONLY, "# of parameters to search over"},
      {"search", FIELD_READWRITE, "flags; 1 = do search this param"},
      {"type", FIELD_READWRITE, "of param: 0: additive, 1: multiplicative"},
      {"center", FIELD_READWRITE, "of parameter values"},
      {"realcenter", FIELD_HIDDEN, "actual center of parameter values in simplex"},
      {"range", FIELD_READWRITE, "of param values"},
      {"realrange", FIELD_HIDDEN, "actual range of parameter values in simplex"},
      {"min", FIELD_READWRITE, "of param values"},
      {"realmin", FIELD_HIDDEN, "actual min of parameter values in simplex"},
      {"max", FIELD_READWRITE, "of param values"},
      {"realmax", FIELD_HIDDEN, "actual max of parameter values in simplex"},
      {"label", FIELD_READWRITE, "label of param"},
      {"current", FIELD_READONLY, "array of param values to be simulated next"},
      {"current_match", FIELD_READONLY, "match value of last point simulated"},
      {"best", FIELD_READONLY, "array of param values giving best match so far"},
      {"best_match", FIELD_READONLY, "best match value"},
      {"best_match_iteration", FIELD_HIDDEN, "iteration # w/ best match", "0"},
      {"new_best_match", FIELD_READONLY, "flag: 1 if last match was the best so far"},
      {"done", FIELD_READONLY, "flag: 1 means search is done"},
      {"filename", FIELD_READWRITE, "where parameter file information is stored"},
      {"alloced", FIELD_READONLY, "flag: 1 means tables are allocated"},
      {"iterations_per_temp", FIELD_READWRITE, "# iterations per temperature", "1"},
      {"temperature", FIELD_READWRITE, "of annealing process"},
      {"inittemp", FIELD_READWRITE, "init temp of annealing process", "0.0"},
      {"annealing_method", FIELD_READWRITE, "0: manual; 1: lin decay; 2: exp decay", "0"},
      {"max_iterations", FIELD_READWRITE, "for linear decay only"},
      {"annealing_rate", FIELD_READWRITE, "for proportional decay only"},
      {"testtemp", FIELD_READWRITE, "test for sim done when temp is <= this", "0.0"},
      {"tolerance", FIELD_READWRITE, "criterion for stopping search"},
      {"stop_after", FIELD_READWRITE, "(this many unproductive iterations)", "200"},
      {"restart_every", FIELD_READWRITE, "call RESTART action every x iterations", "0"},
      {"state", FIELD_READONLY, "of search process"},
      {"next_index", FIELD_HIDDEN, "index of point on simplex to evaluate next"},
      {"simplex_init_noise", FIELD_READWRITE, "initial noise in simplex", "0.0"},
      {"simplex", FIELD_READONLY, "points on the simplex"},
      {"simplex_match", FIELD_READWRITE, "match values for each point in the simplex"},
      {"partial_sum", FIELD_HIDDEN, "for calculating new points"},
      {"test_point", FIELD_HIDDEN, "test point to be evaluated"},
      {"scale", FIELD_READWRITE, "length scale of starting points", "1.0"},
      {"scalemod", FIELD_READWRITE, "modifiers of length scales"}},
     "An object for storing a parameter table and computing\nnew parameter values according to a simulated annealing\nalgorithm.\n",
     kAuthor},
};

// Unlike the other four tables, this one lists no num_params_to_search field, so the number of
// searched parameters can be had only from the search flags. Its pointer fields share the BF
// branch of ParamExtent and are taken to be num_params long.
const ObjectRow kSSObjects[] = {
    {OBJECT_ROW("paramtableSS", paramtableSS_type, ParamtableSS),
     {"param"},
     {{"CREATE"}, {"TABCREATE"}, {"DELETE"}, {"TABDELETE"}, {"INITSEARCH"}, {"RANDOMIZE"}, {"UPDATE_PARAMS"},
      {"ACCEPT"}, {"RECENTER"}, {"SAVE"}, {"SAVEBEST"}, {"RESTORE"}, {"DISPLAY"}, {"CHECK"}, {"COPY"}},
     {},
     {{"iteration_number", FIELD_READONLY, "# of simulations so far"},
      {"num_params", FIELD_READONLY, "# of params in the table"},
      {"search", FIELD_READWRITE, "flags; 1 = search this param"},
      {"type", FIELD_READWRITE, "of params: 0 = add, 1 = mult"},
      {"range", FIELD_READWRITE, "range values of param table"},
      {"min", FIELD_READWRITE, "minimum values of param table"},
      {"max", FIELD_READWRITE, "maximum values of param table"},
      {"label", FIELD_READWRITE, "labels of params"},
      {"current", FIELD_READWRITE, "current values of param table"},
      {"best", FIELD_READWRITE, "param values giving best match so far"},
      {"best_match", FIELD_READONLY, "best match value so far"},
      {"filename", FIELD_READWRITE, "name of file to store params etc. in"},
      {"alloced", FIELD_READONLY, "flag: 1 means tables are allocated"},
      {"round_number", FIELD_READONLY, "# of expansion-contraction cycles"},
      {"variance", FIELD_READWRITE, "current variance of gaussian dist"},
      {"minvariance", FIELD_READWRITE, "minimum variance of algorithm", "0.05"},
      {"maxvariance", FIELD_READWRITE, "maximum variance of algorithm", "0.5"},
      {"addvarscale", FIELD_READWRITE, "scaling for vars of add params", "1.0"},
      {"multvarscale", FIELD_READWRITE, "scaling for vars of mult params", "1.0"},
      {"contract", FIELD_READWRITE, "rate of contraction of variance", "0.95"}},
     "An object for storing a param table and computing\nnew param values according to a stochastic search\nalgorithm.\n",
     kAuthor},
};

// Pairs the action name as written in the object rows with its numeric constant, ready for
// AddAction.
struct ActionName {
  const char* name;
  int number;
};
// The object rows refer to actions by these strings, so a new library action must be added both
// here and to the row of the table that accepts it. General names such as CREATE, DELETE, SAVE,
// RESTORE, CHECK, COPY and SET appear in the rows but are not registered here, so they have to be
// known already.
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
  // A field without a name cannot be matched to a table type; -1 is also the answer for types that
  // do not belong to this library.
  if (!info || !info->name) return -1;
  // Names arrive as struct type, dot, field. The prefix "paramtableBF_type." is 18 characters
  // long, so comparing 18 characters includes the dot and info->name + 18 is the bare field name.
  // A type name of another length would need both numbers changed.
  if (std::strncmp(info->name, "paramtableBF_type.", 18) == 0 || std::strncmp(info->name, "paramtableSS_type.", 18) == 0) {
    // The two prefixes differ first at index 10, since "paramtable" fills indices 0 to 9: B there
    // means BF, and S means SS.
    const bool bf = info->name[10] == 'B';
    // owner must point at the start of the struct named by the prefix. The two structs are
    // separate types, so alloced and num_params are each read through the matching cast.
    short alloced = bf ? reinterpret_cast<const paramtableBF_type*>(owner)->alloced
                       : reinterpret_cast<const paramtableSS_type*>(owner)->alloced;
    int n = bf ? reinterpret_cast<const paramtableBF_type*>(owner)->num_params
               : reinterpret_cast<const paramtableSS_type*>(owner)->num_params;
    // filename is text rather than a per-parameter array, so num_params says nothing about its
    // length. The test comes before the allocation check, so the name gets -1 even while the
    // arrays do not exist.
    if (std::strcmp(info->name + 18, "filename") == 0) return -1;
    // Length 0 leaves no valid index, so an unallocated table or a null array refuses index 0 too.
    return alloced && pointer ? n : 0;
  }
  if (std::strncmp(info->name, "paramtableSA_type.", 18) == 0) {
    const paramtableSA_type* t = reinterpret_cast<const paramtableSA_type*>(owner);
    if (std::strcmp(info->name + 18, "filename") == 0) return -1;
    // This has to come before the comparisons with the table's arrays, which mean something only
    // once the arrays have been allocated.
    if (!t->alloced || !pointer) return 0;
    // With 4 parameters, simplex and simplex_match have 5 entries, one per corner. A single row of
    // simplex is a different pointer and falls to the other case, giving its 4 coordinates.
    return pointer == t->simplex || pointer == t->simplex_match ? t->num_params + 1 : t->num_params;
  }
  if (std::strncmp(info->name, "paramtableCG_type.", 18) == 0) {
    const paramtableCG_type* t = reinterpret_cast<const paramtableCG_type*>(owner);
    if (std::strcmp(info->name + 18, "filename") == 0) return -1;
    if (!t->alloced || !pointer) return 0;
    // These lengths do not depend on num_params: deriv_matrix has 10 rows, and the bracket arrays
    // have one entry for each of 3 points.
    if (pointer == t->deriv_matrix || pointer == t->linemin_bracket || pointer == t->linemin_mbracket)
      return pointer == t->deriv_matrix ? 10 : 3;
    // An access with two indices arrives here a second time with the address of a row. A row of
    // deriv_matrix is 10 long, not num_params long, so it has to be recognised before the general
    // answer below. The 10 rows scanned must match the number allocated.
    if (t->deriv_matrix)
      for (int r = 0; r < 10; ++r)
        if (t->deriv_matrix[r] == pointer) return 10;
    // Ordinary per-parameter arrays end up here, and so do the rows of linemin_bracket, which hold
    // one point with a coordinate for each parameter.
    return t->num_params;
  }
  if (std::strncmp(info->name, "paramtableGA_type.", 18) != 0) return -1;
  const paramtableGA_type* t = reinterpret_cast<const paramtableGA_type*>(owner);
  // The code below reads t->param[r] and t->temp[r], so it must not be reached before the tables
  // exist.
  if (!t->alloced) return 0;
  // The array is recognised by its address and not by its field name. A new per-parameter array
  // must be added to this list, otherwise it falls through to -1.
  const void* per_param[] = {t->search, t->type, t->center, t->range, t->label, t->best};
  for (const void* p : per_param)
    if (p == pointer) return t->num_params;
  // For param and temp this matches the outer array of row pointers, whose length is the number of
  // tables; the rows themselves are matched further down.
  const void* per_table[] = {t->param, t->temp, t->fitness, t->tempfitness, t->fitrank,
                             t->normfitness, t->cumulfitness, t->selectindex};
  for (const void* p : per_table)
    if (p == pointer) return t->num_tables;
  // A row of param or temp holds one table's parameters. With 50 tables of 8 parameters, param
  // itself gives 50 above and param[7] gives 8 here.
  for (int r = 0; r < t->num_tables; ++r)
    if (t->param[r] == pointer || t->temp[r] == pointer) return t->num_params;
  // Reached when the pointer is none of the known arrays or rows, so no length can be stated for
  // it.
  return -1;
}

// The one process-wide remainder of shiftarg.
constexpr size_t kArgBufferSize = 10000;
// There is one string for the whole process, not one per script or caller. A script that needs the
// rest of its arguments must call remarg before anything else calls shiftarg, because the next
// successful call replaces it.
std::string remainder_argstr;

// The last item of a row names the function's return type as text, so it must be changed together
// with the function's signature.
const CommandRow kBFCommands[] = {
    COMMAND_ROW("initparamBF", do_initparamBF, "int"),
};

const CommandRow kCGCommands[] = {
    COMMAND_ROW("initparamCG", do_initparamCG, "int"),
};

const CommandRow kSACommands[] = {
    COMMAND_ROW("initparamSA", do_initparamSA, "int"),
};

const CommandRow kSSCommands[] = {
    COMMAND_ROW("initparamSS", do_initparamSS, "int"),
};

// Only this table type has getparamGA and setparamGA besides its init command; its parameters are
// stored in encoded form, and these commands exchange values with the script.
const CommandRow kGACommands[] = {
    COMMAND_ROW("getparamGA", do_getparamGA, "double"),
    COMMAND_ROW("setparamGA", do_setparamGA, "void"),
    COMMAND_ROW("initparamGA", do_initparamGA, "int"),
};

// These commands are not tied to one table type. kor2spkShape is registered as void because its
// function returns nothing: a script learns of a failure there only through the error message,
// whereas setsearch gives back 0 or 1.
const CommandRow kSharedCommands[] = {
    COMMAND_ROW("kor2spkShape", Kor2spkShape, "void"),
    COMMAND_ROW("spkshapecmp", SpkShapeCmp, "double"),
    COMMAND_ROW("shapematch", do_shapematch, "double"),
    COMMAND_ROW("setsearch", do_setsearch, "int"),
    COMMAND_ROW("shiftarg", ShiftArg, "char*"),
    COMMAND_ROW("remarg", RemArg, "char*"),
};

}  // namespace

// Chooses a starting state for the flags and then applies the listed indices to it. With n = 5 and
// indices 1 and 3, the plain form gives 0 1 0 1 0 and not_ gives 1 0 1 0 1, while add keeps the
// present flags and sets 1 and 3 as well. Returns 1 on success and 0 for an index out of range.
// search must have room for n flags.
int SetSearchFlags(short* search, int n, int* count_field, int count, char** words, int all, int not_, int add) {
  if (all) {
    for (int i = 0; i < n; ++i) search[i] = 1;
    return 1;
  }
  // Starting from all ones lets the listed indices be cleared afterwards. When add is set neither
  // loop runs, so earlier choices survive. With no indices listed, not_ selects everything and the
  // plain form selects nothing.
  if (not_)
    for (int i = 0; i < n; ++i) search[i] = 1;
  else if (!add)
    for (int i = 0; i < n; ++i) search[i] = 0;
  std::vector<long> indices;
  // Indices begin at word 2, because word 0 is the command and word 1 is the element path.
  for (int w = 2; w < count; ++w) {
    long v = std::strtol(words[w], nullptr, 10);
    // Valid indices run from 0 to n - 1. A number too big for long is refused as well, because
    // strtol then returns the largest or smallest long.
    if (v < 0 || v >= n) {
      ParamError("setsearch: parameter index %ld is out of range!\n", v);
      return 0;
    }
    indices.push_back(v);
  }
  // A repeated index is harmless, since it writes the same value to the same flag again.
  for (long v : indices) search[v] = not_ ? 0 : 1;
  // A null count_field skips the count. The number is taken from the flags and not from the length
  // of the list, so duplicates and flags kept by add are counted correctly: flag 0 already set
  // plus indices 2 and 2 gives 2.
  if (count_field) {
    int c = 0;
    for (int i = 0; i < n; ++i)
      if (search[i] == 1) ++c;
    *count_field = c;
  }
  return 1;
}

// Parses the options, finds the element and passes the words on to the routine for its table type,
// whose result becomes the command's result. Usage errors, an unknown element and an unsupported
// object type return 0.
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
  // optargc counts the command word too, so 2 means that at least the element path was given.
  // Indices are optional.
  if (status != OPT_DONE || optargc < 2) {
    printoptusage(argc, argv);
    return 0;
  }
  // The two contradict each other, and SetSearchFlags tests all first, so without this check -not
  // would be silently ignored.
  if (all && not_) {
    ParamError("setsearch: -all and -not options are mutually exclusive!");
    return 0;
  }
  // -not starts from all flags set while -add starts from the present ones. SetSearchFlags looks
  // at not_ first, so the pair would act as -not alone. The pair -all and -add is let through, and
  // -all decides.
  if (not_ && add) {
    ParamError("setsearch: -not and -add options are mutually exclusive!");
    return 0;
  }
  // The positional words stay valid in a copy: optargv is the parser's.
  std::vector<std::string> held(optargv, optargv + optargc);
  // These pointers refer to the characters inside held, so held must not grow, shrink or be
  // reassigned from here on, and it has to outlive the SetSearch call. It is a local of this
  // function, so it does.
  std::vector<char*> words;
  for (std::string& s : held) words.push_back(s.data());
  // Ends the list with a null pointer in the way argv ends; optargc does not count it.
  words.push_back(nullptr);
  Element* e = GetElement(words[1]);
  if (!e) {
    ParamError("setsearch: no element %s\n", words[1]);
    return 0;
  }
  // An element without an object gets an empty type name, which matches none of the table types
  // and so leads to the final error instead of a null dereference.
  const char* type = e->object ? e->object->name : "";
  if (!std::strcmp(type, "paramtableBF")) return SetSearchBF(optargc, words.data(), all, not_, add);
  if (!std::strcmp(type, "paramtableCG")) return SetSearchCG(optargc, words.data(), all, not_, add);
  if (!std::strcmp(type, "paramtableGA")) return SetSearchGA(optargc, words.data(), all, not_, add);
  if (!std::strcmp(type, "paramtableSA")) return SetSearchSA(optargc, words.data(), all, not_, add);
  if (!std::strcmp(type, "paramtableSS")) return SetSearchSS(optargc, words.data(), all, not_, add);
  ParamError("setsearch: The object %s cannot be used with this function.\n", e->name);
  return 0;
}

// Returns the first word of the argument and stores what follows it for RemArg. The usual loop
// takes a word with shiftarg, fetches the rest with remarg and passes that rest to the next
// shiftarg. A usage error or an overlong argument returns an empty string and leaves the stored
// remainder as it was.
char* ShiftArg(int argc, char** argv) {
  initopt(argc, argv, "argument_string");
  if (Q_getopt(argc, argv) != OPT_DONE || optargc != 2) {
    printoptusage(argc, argv);
    return CopyString("");
  }
  std::string arg = optargv[1];
  // Up to 9999 characters are accepted and 10000 are refused, so the stored remainder also stays
  // below the limit.
  if (arg.size() >= kArgBufferSize) {
    ParamError("shiftarg: argument of %zu characters is too long (at most %zu)\n", arg.size(), kArgBufferSize - 1);
    return CopyString("");
  }
  size_t start = arg.find_first_not_of(" \t");
  // Nothing but blanks, or an empty argument, means there is no word left. The remainder is
  // cleared so that RemArg does not return the rest of an earlier call.
  if (start == std::string::npos) {
    remainder_argstr.clear();
    return CopyString("");
  }
  // Only spaces and tabs separate words; a newline counts as part of one.
  size_t end = arg.find_first_of(" \t", start);
  std::string word = arg.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The remainder keeps its leading blanks: "a  b c" returns "a" and stores "  b c". The next call
  // skips them through the search for start. After the last word the remainder is empty, which a
  // script can use to end its loop.
  remainder_argstr = end == std::string::npos ? std::string() : arg.substr(end);
  return CopyString(word.c_str());
}

// Returns the remainder without consuming it, so repeated calls give the same text until ShiftArg
// changes it. Before the first shiftarg it is empty. The command takes no arguments, hence the
// count of 1 for the command word alone.
char* RemArg(int argc, char** argv) {
  initopt(argc, argv, "");
  if (Q_getopt(argc, argv) != OPT_DONE || optargc != 1) {
    printoptusage(argc, argv);
    return CopyString("");
  }
  return CopyString(remainder_argstr.c_str());
}

// Registration goes from the general to the particular: the class and the actions come first
// because the object rows refer to both by name. A new table type needs its object row and its
// command row added here, and a branch in ParamExtent and in do_setsearch.
void STARTUP_param() {
  EnsureClass("param");
  for (const ActionName& a : kActions) AddAction(a.name, a.number);
  AddPointerExtentFunc(ParamExtent);
  // The encoded parameters are unsigned 64-bit words.
  static_assert(sizeof(Param) == sizeof(unsigned long) && sizeof(Param_long) == sizeof(unsigned long));
  // The aliases let the two encoded types be handled as unsigned long. That holds only while the
  // sizes agree, which the assertion above checks at compile time; if Param changes, the alias
  // must change with it.
  AddValueTypeAlias("Param", "unsigned long");
  AddValueTypeAlias("Param_long", "unsigned long");
  RegisterObjectTable(kBFObjects);
  AddCommandRows(kBFCommands);
  RegisterObjectTable(kCGObjects);
  AddCommandRows(kCGCommands);
  RegisterObjectTable(kGAObjects);
  AddCommandRows(kGACommands);
  RegisterObjectTable(kSAObjects);
  AddCommandRows(kSACommands);
  RegisterObjectTable(kSSObjects);
  AddCommandRows(kSSCommands);
  AddCommandRows(kSharedCommands);
}

// Entry point of the library. The data step runs before STARTUP_param because the objects
// registered there are built on struct types such as paramtableBF_type, so keep this order.
void LIBRARY_param() {
  LibraryHeader("param", LibraryDate());
  DATA_param();
  STARTUP_param();
}
