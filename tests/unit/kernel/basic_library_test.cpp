// The basic library's registrations against the kernel's command list: the
// full table of commands (name, registry name of the function, result type)
// in its order, as the kernel defines it. Rows whose functions are not built
// yet must be absent from the command table rather than wrong; every row that
// is registered must carry exactly this function name and result type, in
// this order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "kernel_fixture.h"
#include "shell/errors.h"
#include "shell/jobs.h"
#include "shell/shell.h"

namespace {

struct Row {
  const char* command;
  const char* function;
  const char* type;
};

// The kernel's 92 commands in registration order.
const Row kernel_commands[] = {
    {"step", "do_simulate", "void"},          {"cpu", "do_ps", "void"},
    {"getdate", "do_date", "char*"},          {"reset", "do_reset", "void"},
    {"getstat", "do_getstatus", "float"},     {"showstat", "do_showstatus", "void"},
    {"randseed", "do_srandom", "int"},        {"setrand", "do_setRNG", "void"},
    {"notes", "do_notes", "void"},            {"showclocks", "ShowClocks", "void"},
    {"setclock", "do_set_clock", "void"},     {"ce", "do_change_element", "void"},
    {"pwe", "do_pwe", "void"},                {"le", "do_list_elements", "void"},
    {"pushe", "do_pushe", "void"},            {"pope", "do_pope", "void"},
    {"stack", "do_show_estack", "void"},      {"setfield", "do_set", "void"},
    {"showfield", "do_show", "void"},         {"create", "do_create", "void"},
    {"copy", "do_copy", "void"},              {"move", "do_move", "void"},
    {"createmap", "do_create_map", "void"},   {"position", "do_position", "void"},
    {"delete", "do_delete_element", "void"},  {"reclaim", "ElementReaper", "int"},
    {"enable", "do_enable", "void"},          {"disable", "do_disable", "void"},
    {"check", "CheckSimulation", "void"},     {"help", "do_help", "void"},
    {"deleteall", "do_clean", "void"},        {"version", "do_version", "char*"},
    {"showmsg", "do_show_msg", "void"},       {"stop", "SetBreakFlag", "void"},
    {"listobjects", "do_list_objects", "void"}, {"showobject", "do_show_object", "void"},
    {"listclasses", "do_list_classes", "void"}, {"deletetasks", "do_clear_schedule", "void"},
    {"addtask", "do_add_schedule", "void"},   {"resched", "Reschedule", "void"},
    {"showsched", "do_list_tasks", "void"},   {"listactions", "do_list_actions", "void"},
    {"call", "do_call_element", "char*"},     {"addalias", "do_alias", "int"},
    {"showcommand", "do_show_binding", "void"}, {"useclock", "do_element_clock", "void"},
    {"addmsg", "do_add_msg", "int"},          {"deletemsg", "do_delete_msg", "void"},
    {"openfile", "do_openfile", "int"},       {"closefile", "do_closefile", "int"},
    {"writefile", "do_writefile", "int"},     {"flushfile", "do_flushfile", "int"},
    {"listfiles", "do_showfiles", "void"},    {"putevent", "do_insert_event", "int"},
    {"setmethod", "do_set_method", "void"},   {"getclock", "do_getclock", "float"},
    {"getfield", "do_getfield", "char*"},     {"getelementlist", "do_construct_list", "char**"},
    {"el", "do_construct_list", "char**"},    {"countelementlist", "do_count_list", "int"},
    {"readfile", "do_readfile", "char**"},    {"eof", "do_checkeof", "int"},
    {"exists", "do_exists", "int"},           {"getmsg", "do_getmsg", "char*"},
    {"getfieldnames", "do_getfields", "char**"}, {"getpath", "do_pathname", "char*"},
    {"save", "do_saveparms", "int"},          {"restore", "do_restoreparms", "int"},
    {"addobject", "do_add_extobject", "void"}, {"isa", "do_isa", "int"},
    {"addfield", "do_addfield", "int"},       {"deletefield", "do_deletefield", "int"},
    {"setfieldprot", "do_setfieldprot", "int"}, {"setdefault", "do_setdefault", "int"},
    {"getdefault", "do_getdefault", "char*"}, {"addmsgdef", "do_add_msglist", "int"},
    {"deletemsgdef", "do_delete_msglist", "int"}, {"addforwmsg", "do_forw_msg", "int"},
    {"deleteforwmsg", "do_del_forw_msg", "int"}, {"addclass", "do_add_class", "int"},
    {"deleteclass", "do_delete_class", "int"}, {"addaction", "do_add_action", "int"},
    {"deleteaction", "do_delete_action", "int"}, {"simobjdump", "do_simobjdump", "void"},
    {"initdump", "do_initdump", "void"},      {"enddump", "do_enddump", "void"},
    {"simdump", "do_simdump", "void"},        {"simundump", "do_simundump", "void"},
    {"swapdump", "do_swap_dumplist", "int"},  {"objsubstitute", "do_obj_substitute", "void"},
    {"msgsubstitute", "do_msg_substitute", "void"}, {"substituteinfo", "do_substitute_info", "void"},
};

TEST(BasicLibrary, KernelCommandListHasNinetyTwoEntries) {
  EXPECT_EQ(sizeof kernel_commands / sizeof kernel_commands[0], 92u);
}

TEST(BasicLibrary, RegisteredRowsFollowTheKernelTableInOrder) {
  // Walk both tables together: each registered row must be the next row of
  // the full list that carries its name (rows not built yet are skipped).
  size_t k = 0;
  const size_t n = sizeof kernel_commands / sizeof kernel_commands[0];
  for (int i = 0; i < BasicCommandCount(); i++) {
    const char* name = BasicCommandName(i);
    while (k < n && std::strcmp(kernel_commands[k].command, name) != 0) k++;
    ASSERT_LT(k, n) << "'" << name << "' is registered out of order or is no kernel command";
    EXPECT_STREQ(BasicCommandFunction(i), kernel_commands[k].function) << name;
    EXPECT_STREQ(BasicCommandType(i), kernel_commands[k].type) << name;
    k++;
  }
}

TEST(BasicLibrary, CommandTableHoldsEveryRegisteredRowWithItsType) {
  EnsureKernel();
  for (int i = 0; i < BasicCommandCount(); i++) {
    FuncEntry e = GetCommand(BasicCommandName(i));
    ASSERT_NE(e.function, nullptr) << BasicCommandName(i);
    EXPECT_STREQ(e.type, BasicCommandType(i)) << BasicCommandName(i);
    // The registry's entry for the function name is the command's own.
    EXPECT_EQ(GetFuncAddress(BasicCommandFunction(i)), e.function) << BasicCommandName(i);
    EXPECT_EQ(GetFuncKind(BasicCommandFunction(i)), FUNC_COMMAND) << BasicCommandName(i);
  }
  // Names FUNC_basic enters with other signatures keep their kinds.
  EXPECT_EQ(GetFuncKind("StepSimulation"), FUNC_NOARGS);
  EXPECT_EQ(GetFuncKind("Simulate"), FUNC_OTHER);
  // Two names of one function.
  EXPECT_EQ(GetCommand("el").function, GetCommand("getelementlist").function);
}

TEST(BasicLibrary, TaskAndJobFunctionsAreNamed) {
  EnsureKernel();
  for (const char* name : {"StepSimulation", "TStepSimulation", "Simulate", "BUILD_Simulate", "ExecuteTasks"})
    EXPECT_NE(GetFuncAddress(name), nullptr) << name;
  // STARTUP_basic runs after FUNC_basic: the command's result type wins.
  EXPECT_STREQ(GetFuncType("do_create"), "void");
  EXPECT_STREQ(GetFuncType("do_simulate"), "void");
  // FUNC_basic's own type survives for names no command carries.
  EXPECT_STREQ(GetFuncType("ExecuteTasks"), "int");
  // Users may add the simulation steps with addjob.
  EXPECT_TRUE(IsJobFunction(StepSimulation));
  EXPECT_TRUE(IsJobFunction(TStepSimulation));
}

// The function-name registrations keep their texts, but execute calls each
// function as what it returns: ResetErrors and do_logon are entered as
// "int" and return nothing.
TEST(BasicLibrary, ExecuteCallsRegisteredFunctionsByTheirOwnResult) {
  EnsureKernel();
  struct Case {
    const char* function;
    const char* registered;
    const char* called;
  };
  const Case cases[] = {
      {"ResetErrors", "int", "void"},    {"do_logon", "int", "void"},
      {"do_version", "char*", "char*"},  {"do_getclock", "float", "float"},
      {"do_construct_list", "char**", "char**"}, {"do_exists", "int", "int"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetFuncType(c.function), c.registered) << c.function;
    EXPECT_STREQ(GetFuncCallType(c.function), c.called) << c.function;
  }
  auto execute = [](std::vector<std::string> words) {
    words.insert(words.begin(), "execute");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    do_execute(static_cast<int>(words.size()), argv.data());
  };
  testing::internal::CaptureStdout();
  Error();
  EXPECT_GE(ErrorCount(), 1);
  execute({"ResetErrors"});
  EXPECT_EQ(ErrorCount(), 0);
  execute({"do_version"});
  execute({"do_getclock", "0"});
  execute({"do_construct_list", "/"});
  execute({"do_exists", "/proto"});
  testing::internal::GetCapturedStdout();
}

TEST(BasicLibrary, LoaderOrderIsFixed) {
  const char* order[] = {"output", "hh",    "devices", "buffer",   "segment", "user",    "za",
                         "draw",   "widg",  "olf",     "tools",    "concen",  "hines",   "param",
                         "pore",   "newconn", "diskio", "axon",    "synapse", "personal", "simconn",
                         "toolconn", "kin", "chem",    "chan"};
  ASSERT_EQ(LibraryCount(), 25);
  for (int i = 0; i < 25; i++) EXPECT_STREQ(LibraryName(i), order[i]) << i;
  EXPECT_EQ(LibraryName(25), nullptr);
}

TEST(BasicLibrary, InitialTree) {
  EnsureKernel();
  Element* root = RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->name, "Root");
  Element* proto = GetElement("/proto");
  ASSERT_NE(proto, nullptr);
  EXPECT_TRUE(proto->flags & ELEMENT_BLOCKED);
  EXPECT_NE(GetElement("/output"), nullptr);
  EXPECT_DOUBLE_EQ(GetClock(0), 1.0);
}

}  // namespace
