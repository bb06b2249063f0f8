// The kinetics library's loader: field tables, handler names, commands and
// the object types pool and reac.
#include <cstring>

#include "kinetics/kin/kin.h"
#include "kinetics/kin/kin_struct.h"
#include "kin_info.h"
#include "kernel/fields.h"
#include "kernel/startup.h"
#include "shell/script.h"
#include "shell/shell.h"

namespace {

constexpr const char* kAuthor = "KORVALE kinetics library, 2026";

// Field protections of the bookkeeping that no script should touch: the
// counts of an element's fast-message run say how far its readers go.
#define HIDDEN_RESET_COUNT {"reset_nmsgin", FIELD_HIDDEN}
// Used in the pool, reac and enz rows. Both macros expand to brace lists that hold commas, so they
// can stand as whole entries in a row but not as arguments of another macro; they are undefined
// once the table ends.
#define READONLY_RUN_COUNT {"msgcount", FIELD_READONLY}

// Message names map to the constants the handlers switch on, and the slot names follow the order
// in which slots are read: for a pool's REAC, slot 0 is added to gain and slot 1 to loss. The
// POOL_ constants also index pool_type's msgcount[8], so a ninth message type needs a longer array
// there and a larger group count in KinExtent. The action list has to stay in step with the
// handler's switch; PoolFunc's cases are the five listed for pool.
const ObjectRow kKinObjects[] = {
    {OBJECT_ROW("pool", pool_type, PoolFunc),
     {"segment", "concentration"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"SET"}, {"COPY"}},
     {{"REAC", POOL_REAC, {"A", "B"}},
      {"MM_PRD", POOL_MM_PRD, {"A"}},
      {"SLAVE", POOL_SLAVE, {"n"}},
      {"REMAINING", POOL_REMAINING, {"n"}},
      {"CONSERVE", POOL_CONSERVE, {"n", "nInit"}},
      {"VOL", POOL_VOL, {"vol"}},
      {"SUMTOTAL", POOL_SUMTOTAL, {"n", "nInit"}},
      {"MIRROR", POOL_MIRROR, {"n"}}},
     {HIDDEN_RESET_COUNT, READONLY_RUN_COUNT, {"mirrormsgoffset", FIELD_READONLY}},
     "A concentration pool used in reactions.\nDoes Michaelis-Menten enzyme kinetics when hooked to the 'enz'\nobject, "
     "and standard kinetic reactions with the 'reac' object.\nThe MM scheme is modeled as:\n\t\t\t\t k1\t\tk3\n "
     "Substrate (S) + Enzyme (Co)  <----> CoComplex ----> Co + Prd\n\t\t\t\tk2\nThe Bimol scheme is:\n\t\t\t\t kf\n "
     "Substrate1 + S2 + ..         <----> Co + Prd1 + Prd2 + ...\n\t\t\t\tkb\nNote that vol, n and Co are "
     "interdependent. vol is never changed\nexcept by the user or by messages. n changes if Co is changed.\nCo changes "
     "if either vol or n is changed. All calculations are\ndone in terms of n, and, where needed, vol.\n'pool' should "
     "be considered the foundation class for more complex\nobjects which do e.g., diffusion and nernst potentials\n",
     kAuthor},
    {OBJECT_ROW("reac", reac_type, ReacFunc),
     {"segment"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"SET"}, {"SHOW"}, {"COPY"}},
     {{"SUBSTRATE", REAC_SUBSTRATE, {"n"}},
      {"PRODUCT", REAC_PRODUCT, {"n"}},
      {"KF", REAC_KF, {"kf"}},
      {"KB", REAC_KB, {"kb"}}},
     {HIDDEN_RESET_COUNT, READONLY_RUN_COUNT},
     "A reaction kinetics element which handles \nstandard kinetic reaction schemes for any number of substrates\nand "
     "products. Can interface with 'pool'. The state variables \nA and B are used in the return messages to the "
     "substrates and\nproducts, except that they are swapped for the products.\nThe Bimol scheme is:\n\t\t\t\t kf\n "
     "Substrate1 + S2 + ..         <----> Co + Prd1 + Prd2 + ...\n\t\t\t\tkb\n",
     kAuthor},
    {OBJECT_ROW("enz", enz_type, EnzFunc),
     {"segment"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"SET"}, {"COPY"}},
     {{"ENZYME", ENZ_ENZYME, {"n"}},
      {"SUBSTRATE", ENZ_SUBSTRATE, {"n"}},
      {"VOL", ENZ_VOL, {"vol"}},
      {"INTRAMOL", ENZ_INTRAMOL, {"n"}}},
     {HIDDEN_RESET_COUNT, READONLY_RUN_COUNT},
     "A reaction kinetics element which handles \nMichaelis-Menten enzyme kinetics for the 'pool' object\nThere can "
     "be multiple SUBSTRATE pools but only 1 enzyme pool \nThe MM scheme is modeled as:\n\t\t\t\t k1\t\tk3\n "
     "Substrate (S) + Enzyme (Co)  <----> CoComplex ----> Co + Prd\n\t\t\t\tk2\nThe fields for the return "
     "messages are:\nto the enzyme: eA and B\nto the substrate(s): sA and B\nto the product(s): pA\nThe INTRAMOL "
     "msg sets total # of molecules in intramol reacn.\n",
     kAuthor},
    {OBJECT_ROW("concchan", concchan_type, ConcchanFunc),
     {"segment"},
     {{"RESET"}, {"PROCESS"}, {"SET"}},
     {{"SUBSTRATE", CONCCHAN_SUBSTRATE, {"n", "vol"}},
      {"PRODUCT", CONCCHAN_PRODUCT, {"n", "vol"}},
      {"NUMCHAN", CONCCHAN_NUMCHAN, {"n"}},
      {"Vm", CONCCHAN_VM, {"Vm"}}},
     {},
     "A concchan element handles \nflow of molecules across a membrane. \nIs normally used in conjunction with a "
     "pool. Numerically\nthe concchan is equivalent to 1-d diffusion. The state variables\nA and B are used in the "
     "return messages to the substrates and\nproducts, except that they are swapped for the products.\n",
     kAuthor},
    {OBJECT_ROW("gsolve", gsolve_type, GsolveFunc),
     {"segment", "concentration"},
     {{"CREATE"}, {"RESET"}, {"PROCESS"}, {"SET"}, {"DELETE"}, {"COPY"}},
     {},
     {{"tables", FIELD_HIDDEN}, {"stale", FIELD_HIDDEN}, {"has_next", FIELD_HIDDEN}, {"next_time", FIELD_HIDDEN},
      {"next_total", FIELD_HIDDEN}, {"reac_list_populated", FIELD_READONLY}, {"enz_list_populated", FIELD_READONLY},
      {"pool_list_populated", FIELD_READONLY}, {"sources", FIELD_HIDDEN}, {"warned_plain", FIELD_HIDDEN},
      {"warned_method", FIELD_HIDDEN}},
     "The stochastic solver: at each reset it takes every kpool, kreac and kenz\nbelow the working element and moves "
     "their molecules event by event,\nby the direct (method 1), first-reaction (2) or next-reaction (3)\nmethod; "
     "method 0 moves nothing.\n",
     kAuthor},
    {OBJECT_ROW("text", text_type, TextFunc),
     {"segment"},
     {{"SET"}, {"TO_XTEXT"}, {"FROM_XTEXT"}, {"SAVE"}, {"DUMP"}, {"LOAD"}, {"CREATE"}, {"COPY"}, {"DELETE"}},
     {},
     {{"len", FIELD_READONLY, "Length of text string."}},
     "Handles arbitrarily long text strings.\nAlso talks to xtext for getting and setting these strings. \nAlso deals "
     "with saving and loading from files.\n",
     kAuthor},
};

#undef HIDDEN_RESET_COUNT
#undef READONLY_RUN_COUNT

// Restarting the table at every full reset keeps repeated resets (a
// parameter search resets thousands of times) from growing it.
void RestartAtReset() { RestartFastMsgTable(); }

// How far a fast-message run reaches, for indices through the msgdata
// fields: the run holds the entries its counts give, each entry one value.
long RunLength(const int* counts, int groups) {
  // A negative count adds nothing, so it cannot shorten the run. A pool with two REAC messages and
  // one MM_PRD has counts 4 and 1, since each REAC gives two entries, and its run length is 5.
  long n = 0;
  for (int g = 0; g < groups; ++g) n += counts[g] > 0 ? counts[g] : 0;
  return n;
}

// Tells how many items may be indexed from pointer, a value reached through owner's msgdata field.
// The answer is -1 when the field is not one of this library's runs, 0 when nothing may be read,
// the run's length for the run itself, and 1 for a single entry's target.
long KinExtent(const char* owner, const FieldInfo* info, const void* pointer) {
  if (!info || !info->name) return -1;
  double** run = nullptr;
  long n = 0;
  // The names carry the struct's name because four types here have a field called msgdata, and the
  // match decides which struct owner is cast to. A renamed type or field must be changed here too,
  // or its run falls through to -1.
  if (!std::strcmp(info->name, "pool_type.msgdata")) {
    const pool_type* p = reinterpret_cast<const pool_type*>(owner);
    run = p->msgdata;
    // The group count must equal the length of the type's msgcount array: a larger one reads past
    // it, a smaller one cuts off the run's last groups, which for a pool are the MIRROR entries.
    n = RunLength(p->msgcount, 8);
  } else if (!std::strcmp(info->name, "reac_type.msgdata")) {
    const reac_type* r = reinterpret_cast<const reac_type*>(owner);
    run = r->msgdata;
    n = RunLength(r->msgcount, 2);
  } else if (!std::strcmp(info->name, "enz_type.msgdata")) {
    const enz_type* z = reinterpret_cast<const enz_type*>(owner);
    run = z->msgdata;
    // Five groups though enz takes four message types: the fifth counts the products.
    n = RunLength(z->msgcount, 5);
  } else if (!std::strcmp(info->name, "gsolve_type.msgdata")) {
    return 0;  // carried, never filled
  } else {
    return -1;
  }
  // CREATE leaves a pool's msgdata null until a run is built. Testing this first keeps a null
  // pointer from matching a null run below.
  if (!run) return 0;
  // The run's start is an array of n entries, whereas a pointer taken out of an entry leads to one
  // value. With 5 entries, msgdata itself gives 5 and msgdata[2] gives 1.
  if (pointer == run) return n;
  for (long i = 0; i < n; ++i)
    if (run[i] == pointer) return 1;
  // A pointer that is neither the run's start nor one of its entries gets no extent, including one
  // that was taken from a run since replaced.
  return 0;
}

const CommandRow kKinCommands[] = {
    COMMAND_ROW("copyleft_kin", copyleft_kin, "void"),
    COMMAND_ROW("resetfastmsg", do_reset_alloc_msgdata, "void"),
};

}  // namespace

void FUNC_kin() {
  HashFunc("ReacFunc", ReacFunc, "int");
  HashFunc("PoolFunc", PoolFunc, "int");
  HashFunc("EnzFunc", EnzFunc, "int");
  HashFunc("ConcchanFunc", ConcchanFunc, "int");
  HashFunc("GsolveFunc", GsolveFunc, "int");
}

// Everything the object table refers to by name is entered before the table itself, which comes
// last.
void STARTUP_kin() {
  // Called directly with no words; the same function is also a script command through the table
  // above.
  copyleft_kin(0, nullptr);
  AddCommandRows(kKinCommands);
  // Each function below is entered twice, under its script name and under its C name, and the type
  // string must agree with the function's real return type in both.
  AddFunc("clonemsgs", do_clone_msgs, "void");
  HashFunc("do_clone_msgs", do_clone_msgs, "void");
  // The char** result is a calloc'd list of copied names ended by a null pointer; an unreadable
  // directory gives NULLArgv() instead.
  AddFunc("dirlist", do_dir_list, "char**");
  HashFunc("do_dir_list", do_dir_list, "char**");
  AddFunc("fileexists", do_file_exists, "int");
  HashFunc("do_file_exists", do_file_exists, "int");
  // Takes the number that directly follows the base name and returns the largest: with base
  // "run.", entries run.3 and run.12 give 12. No match gives 0, and so does a suffix that does not
  // start with a number.
  AddFunc("maxfileversion", do_max_file_version, "int");
  HashFunc("do_max_file_version", do_max_file_version, "int");
  // Returns the seed it used, so a run seeded from the clock can be repeated by passing that value
  // back.
  AddFunc("randseed2", do_srandom2, "int");
  HashFunc("do_srandom2", do_srandom2, "int");
  // These three actions appear in the text row of the object table, so they are added before it is
  // registered.
  AddAction("TO_XTEXT", TO_XTEXT);
  AddAction("FROM_XTEXT", FROM_XTEXT);
  AddAction("LOAD", LOAD);
  // A pool's RESET builds a new run through alloc_msgdata, so runs from earlier resets need not be
  // kept.
  AddResetHook(RestartAtReset);
  AddDeleteHook(GsolveElementDeleted);
  AddPointerExtentFunc(KinExtent);
  RegisterObjectTable(kKinObjects);
}

// The order matters: the handler names are hashed in FUNC_kin before STARTUP_kin registers the
// object types that use those handlers.
void LIBRARY_kin() {
  LibraryHeader("kin", LibraryDate());
  DATA_kin();
  FUNC_kin();
  STARTUP_kin();
}
