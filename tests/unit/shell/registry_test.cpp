// Function registries, debug flags and field-description tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/value.h"

namespace {

int reg_cmd(int, char**) {
  return 1;
}
float reg_float_cmd(int, char**) {
  return 2.5f;
}
void reg_job() {}
void reg_job_cmd(int, char**) {}
struct Thing;
int reg_handler(Thing*, int*) {
  return 0;
}
int never_registered(int, char**) {
  return 0;
}
// Entered in the auxiliary table only; kept apart from never_registered so
// that the tests hold in any order.
int aux_only(int, char**) {
  return 2;
}

TEST(Registry, NamesAndAddresses) {
  HashFunc("reg_cmd", reg_cmd, "int");
  HashFunc("reg_job", reg_job, "void");
  HashFunc("reg_handler", reg_handler, "int");
  EXPECT_EQ(GetFuncAddress("reg_cmd"), ToPFI(reg_cmd));
  EXPECT_STREQ(GetFuncType("reg_cmd"), "int");
  EXPECT_STREQ(GetFuncName(reg_cmd), "reg_cmd");
  EXPECT_STREQ(GetFuncName(ToPFI(never_registered)), "???");
  EXPECT_EQ(GetFuncName(static_cast<PFI>(nullptr)), nullptr);
  EXPECT_EQ(GetFuncKind("reg_cmd"), FUNC_COMMAND);
  EXPECT_EQ(GetFuncKind("reg_job"), FUNC_NOARGS);
  EXPECT_EQ(GetFuncKind("reg_handler"), FUNC_OTHER);
  EXPECT_EQ(GetFuncKind("nothing_here"), FUNC_NONE);
  // Entering a name again replaces the record.
  HashFunc("reg_cmd", reg_cmd, "float");
  EXPECT_STREQ(GetFuncType("reg_cmd"), "float");
}

// A lookup that names the type it will call by gets the function only when
// it was registered as that very type: not one of another signature, not
// one entered as a bare PFI or in the auxiliary table (of no type known),
// and nothing, unrefused, for a name not registered at all.
TEST(Registry, TypedLookupsGetOnlyTheirOwnType) {
  HashFunc("reg_typed_handler", reg_handler, "int");
  HashFunc("reg_typed_pfi", ToPFI(reg_handler), "int");
  PutAuxFunc("reg_typed_aux", ToPFI(reg_handler));
  using Handler = int (*)(Thing*, int*);
  using Other = int (*)(Thing*, long*);
  struct Case {
    const char* name;
    FuncSignature signature;
    bool found, other_type;
  };
  for (const Case& c : {Case{"reg_typed_handler", SignatureOf<Handler>(), true, false},
                        Case{"reg_typed_handler", SignatureOf<Other>(), false, true},
                        Case{"reg_typed_handler", SignatureOf<PFI>(), false, true},
                        Case{"reg_typed_pfi", SignatureOf<Handler>(), false, true},
                        Case{"reg_typed_aux", SignatureOf<Handler>(), false, true},
                        Case{"reg_typed_nothing", SignatureOf<Handler>(), false, false}}) {
    bool other_type = !c.other_type;
    PFI f = GetFuncAddressOfType(c.name, c.signature, &other_type);
    EXPECT_EQ(f, c.found ? ToPFI(reg_handler) : nullptr) << c.name;
    EXPECT_EQ(other_type, c.other_type) << c.name;
  }
}

// No name reaches a function or variable of the program unless registered.
TEST(Registry, UnregisteredNamesResolveToNothing) {
  for (const char* name : {"main", "malloc", "system", "never_registered", "DEBUG_GetFuncAddress", "debug"}) {
    EXPECT_EQ(GetFuncAddress(name), nullptr) << name;
    EXPECT_EQ(GetFuncType(name), nullptr) << name;
  }
}

TEST(Registry, AuxiliaryTableComesFirst) {
  PutAuxFunc("aux_name", ToPFI(reg_cmd));
  EXPECT_EQ(GetFuncAddress("aux_name"), ToPFI(reg_cmd));
  EXPECT_EQ(GetFuncType("aux_name"), nullptr);  // its type is never filled
  PutAuxFunc("aux_name", ToPFI(aux_only));
  EXPECT_EQ(GetFuncAddress("aux_name"), ToPFI(aux_only));
  EXPECT_STREQ(GetFuncName(ToPFI(aux_only)), "aux_name");
}

TEST(Registry, DebugFlagsHaveTheirOwnTable) {
  static int flag = 0;
  EXPECT_EQ(FindDebugFlag("DEBUG_Probe"), nullptr);
  RegisterDebugFlag("DEBUG_Probe", &flag);
  ASSERT_EQ(FindDebugFlag("DEBUG_Probe"), &flag);
  *FindDebugFlag("DEBUG_Probe") = 3;
  EXPECT_EQ(flag, 3);
  // A flag is not a function.
  EXPECT_EQ(GetFuncAddress("DEBUG_Probe"), nullptr);
}

TEST(Registry, AddFuncAndExecuteRefuseNonCommands) {
  HashFunc("reg_handler2", reg_handler, "int");
  char w0[] = "addfunc", w1[] = "h", w2[] = "reg_handler2", w3[] = "nosuch";
  char* a[] = {w0, w1, w2, nullptr};
  testing::internal::CaptureStdout();
  do_add_func(3, a);
  char* b[] = {w0, w1, w3, nullptr};
  do_add_func(3, b);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "could not find function reg_handler2\ncould not find function nosuch\n");
  EXPECT_EQ(IsCommand("h"), 0);
  HashFunc("reg_cmd2", reg_cmd, "int");
  char w4[] = "reg_cmd2";
  char* c[] = {w0, w1, w4, nullptr};
  do_add_func(3, c);
  EXPECT_EQ(GetCommand("h").function, ToPFI(reg_cmd));
  EXPECT_STREQ(GetCommand("h").type, "int");
}

// addfunc takes a type text only when it names the function's own result,
// whether the text is given or is the one the registry holds; functions
// whose result the registry does not know (the loader's table, entries made
// as a PFI) are taken as the text says.
TEST(Registry, AddFuncRefusesAnotherResultType) {
  HashFunc("reg_float3", reg_float_cmd, "float");
  HashFunc("reg_void3", reg_job_cmd, "void");
  HashFunc("reg_wrong3", reg_float_cmd, "int");  // a registry text that is not its result
  HashFunc("reg_pfi3", ToPFI(reg_float_cmd), "int");
  PutAuxFunc("reg_aux3", ToPFI(reg_cmd));
  struct Case {
    const char* command;
    const char* function;
    const char* type;    // NULL: no type word
    const char* actual;  // NULL: added; else the result named in the refusal
    const char* entered;
  };
  const Case cases[] = {
      {"f_as_float", "reg_float3", "float", nullptr, "float"},
      {"f_plain", "reg_float3", nullptr, nullptr, "float"},
      {"f_as_double", "reg_float3", "double", "float", nullptr},
      {"f_as_int", "reg_float3", "int", "float", nullptr},
      {"f_as_void", "reg_float3", "void", "float", nullptr},
      {"v_as_void", "reg_void3", "void", nullptr, "void"},
      {"v_as_other", "reg_void3", "nothing", nullptr, "nothing"},  // also no result
      {"v_as_str", "reg_void3", "char*", "void", nullptr},
      {"w_plain", "reg_wrong3", nullptr, "float", nullptr},
      {"w_as_float", "reg_wrong3", "float", nullptr, "float"},
      {"p_plain", "reg_pfi3", nullptr, nullptr, "int"},
      {"aux_as_int", "reg_aux3", "int", nullptr, "int"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"addfunc", c.command, c.function};
    if (c.type) words.push_back(c.type);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    do_add_func(static_cast<int>(words.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    if (!c.actual) {
      EXPECT_EQ(IsCommand(c.command), 1) << c.command;
      EXPECT_EQ(out, "") << c.command;
      EXPECT_STREQ(GetCommand(c.command).type, c.entered) << c.command;
    } else {
      EXPECT_EQ(IsCommand(c.command), 0) << c.command;
      std::string text = c.type ? c.type : GetFuncType(c.function);
      EXPECT_EQ(out, std::string("could not add ") + c.command + ": function " + c.function + " has result type " +
                         c.actual + ", not '" + text + "'\n")
          << c.command;
    }
  }
  ScriptValue v = CallCommand(GetCommand("f_plain").function, GetCommand("f_plain").type, 0, nullptr);
  EXPECT_EQ(v.type, ScriptValue::FLOAT);
  EXPECT_EQ(v.value.r_float, 2.5);
  FreeScriptValue(&v);
}

// Commands whose registered text names another result than their own, as
// some function-name registrations of the kernel do ("float" for a string
// result, "int" for none). Each notes its call.
std::vector<std::string> exec_calls;
void NoteCall(int argc, char** argv) {
  std::string call = argc > 0 && argv[0] ? argv[0] : "";
  for (int i = 1; i < argc; i++) call += std::string(" ") + argv[i];
  exec_calls.push_back(call);
}
char* exec_str(int argc, char** argv) {
  NoteCall(argc, argv);
  return CopyString("a fresh string");
}
void exec_void(int argc, char** argv) {
  NoteCall(argc, argv);
}
int exec_int(int argc, char** argv) {
  NoteCall(argc, argv);
  return 7;  // read as a string pointer, freeing it would crash
}
double exec_double(int argc, char** argv) {
  NoteCall(argc, argv);
  return 0.1;
}
char** exec_list(int argc, char** argv) {
  NoteCall(argc, argv);
  char* words[] = {const_cast<char*>("a"), const_cast<char*>("b")};
  return CopyArgv(2, words);
}
float exec_float(int argc, char** argv) {
  NoteCall(argc, argv);
  return 2.5f;
}

// execute and addjob call a registered function as what it returns; the
// registered text is kept, and decides only where the result is unknown.
TEST(Registry, ExecuteAndJobsCallByTheFunctionsOwnResult) {
  HashFunc("exec_str", exec_str, "float");
  HashFunc("exec_void", exec_void, "int");
  // An int command named in code converts to PFI, so its result is given
  // as the function-name tables give it.
  HashFuncOfKind("exec_int", ToPFI(exec_int), "char*", FUNC_COMMAND, ResultCodeOfFunction<decltype(&exec_int)>());
  HashFunc("exec_double", exec_double, "float");
  HashFunc("exec_list", exec_list, "int");
  HashFunc("exec_float", exec_float, "float");
  HashFunc("exec_sig", exec_void, "SIGTYPE");
  HashFunc("exec_pfi", exec_int, "int");  // a PFI: result not known
  struct Case {
    const char* name;
    const char* registered;
    const char* called;
  };
  const Case cases[] = {
      {"exec_str", "float", "char*"},  {"exec_void", "int", "void"},     {"exec_int", "char*", "int"},
      {"exec_double", "float", "double"}, {"exec_list", "int", "char**"}, {"exec_float", "float", "float"},
      {"exec_sig", "SIGTYPE", "SIGTYPE"}, {"exec_pfi", "int", "int"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetFuncType(c.name), c.registered) << c.name;
    EXPECT_STREQ(GetFuncCallType(c.name), c.called) << c.name;
    std::string word = "execute", name = c.name, arg = "x";
    char* argv[] = {word.data(), name.data(), arg.data(), nullptr};
    exec_calls.clear();
    do_execute(3, argv);
    ASSERT_EQ(exec_calls.size(), 1u) << c.name;
    EXPECT_EQ(exec_calls[0], name + " x");
  }
  EXPECT_EQ(GetFuncCallType("nothing_here"), nullptr);

  // A command job made by name takes the same type.
  std::string word = "addjob", name = "exec_int", priority = "3";
  char* argv[] = {word.data(), name.data(), priority.data(), nullptr};
  do_add_job(3, argv);
  int slot = -1;
  for (int i = 0; i < MaxJobs(); i++) {
    const JobEntry* j = JobSlot(i);
    if (j && j->function && j->command_name && std::string(j->command_name) == "exec_int") slot = i;
  }
  ASSERT_GE(slot, 0);
  EXPECT_STREQ(JobSlot(slot)->command_type, "int");
  exec_calls.clear();
  ExecuteJobsPass();
  RemoveJob(slot);
  ASSERT_EQ(exec_calls.size(), 1u);
  EXPECT_EQ(exec_calls[0], "exec_int");
}

TEST(Registry, FieldTables) {
  HashInit();
  FieldInfo rec{};
  char name[] = "probe_type.Vm", type[] = "double";
  rec.name = name;
  rec.type = type;
  rec.offset = 24;
  rec.size = 8;
  rec.dimensions = 2;
  rec.dimension_size[0] = 3;
  rec.dimension_size[1] = 4;
  InfoHashPut(&rec);
  name[0] = 'X';  // the table keeps its own copy
  FieldInfo got{};
  ASSERT_EQ(GetInfo("probe_type.Vm", &got), 1);
  EXPECT_STREQ(got.type, "double");
  EXPECT_EQ(got.offset, 24);
  EXPECT_EQ(got.dimension_size[1], 4);
  EXPECT_EQ(GetInfo("Xrobe_type.Vm", &got), 0);

  FieldHashPut("probe_type", "Vm\nCm\n");
  EXPECT_STREQ(FieldHashFind("probe_type"), "Vm\nCm\n");
  char* copy = FieldHashFindAndCopy("probe_type");
  EXPECT_NE(copy, FieldHashFind("probe_type"));
  EXPECT_STREQ(copy, "Vm\nCm\n");
  FreeString(copy);
  EXPECT_EQ(FieldHashFindAndCopy("none_type"), nullptr);
}

TEST(Registry, GeneratedStructTablesAndTheListLimit) {
  ResetErrors();
  InfoStructBegin("long_type", 4000);
  int dims[4] = {0, 0, 0, 0};
  // 250 names of 9 characters plus newline fill 2500 bytes; the list with its
  // terminating zero must fit, so the 250th name is left out.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 250; i++) {
    char f[32];
    std::snprintf(f, sizeof f, "field%04d", i);
    InfoAddField("long_type", f, "int", i * 4, 4, 0, 0, 0, dims);
  }
  InfoStructEnd("long_type");
  std::string out = testing::internal::GetCapturedStdout();
  ResetErrors();
  EXPECT_NE(out.find("** Error - Field size too long for object long_type, field field0249\n"),
            std::string::npos)
      << out;
  FieldInfo got{};
  EXPECT_EQ(GetInfo("long_type.field0249", &got), 1);  // its record is still entered
  EXPECT_EQ(GetInfo("long_type", &got), 1);
  EXPECT_EQ(got.size, 4000);
  std::string list = FieldHashFind("long_type");
  EXPECT_EQ(list.size(), 2490u);
  EXPECT_EQ(list.substr(0, 20), "field0000\nfield0001\n");
}

}  // namespace
