// The shell's registration order: the command words in the fixed order in
// which they are entered, and their entries in the command table and the
// function registry afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/jobs.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/terminal.h"

namespace {

// The order the shell's start-up must keep.
const std::vector<std::string> expected = {
    "input", "rand", "gaussian", "min", "max", "trunc", "round", "tan", "sin", "cos",
    "asin", "acos", "atan", "pow", "sqrt", "abs", "log", "exp", "argc", "argv",
    "getarg", "showjobs", "addjob", "deletejob", "setpriority", "sh",
    "addescape", "listescape", "abort", "listglobals", "addglobal", "setglobal",
    "getglobal", "maxerrors", "maxwarnings", "clearerrors", "error", "warning",
    "logfile", "gctrace", "strcat", "strcmp", "strncmp", "strlen", "strsub",
    "findchar", "countchar", "substring", "arglist", "chr", "floatformat", "gftrace"};

TEST(ShellStartup, RegistrationOrder) {
  std::vector<std::string> got;
  for (int i = 0; i < ShellCommandCount(); i++) got.push_back(ShellCommandName(i));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 52u);
}

TEST(ShellStartup, EntriesAfterRegistration) {
  STARTUP_shell();
  for (const auto& name : expected) EXPECT_TRUE(IsCommand(name.c_str())) << name;
  // Registry names differ from command words where the function is shared.
  EXPECT_NE(GetFuncAddress("do_list_jobs"), nullptr);
  EXPECT_NE(GetFuncAddress("restore_context"), nullptr);
  EXPECT_NE(GetFuncAddress("ResetErrors"), nullptr);
  EXPECT_STREQ(GetFuncType("do_Random"), "float");
  EXPECT_STREQ(GetFuncType("do_argv"), "char**");
  EXPECT_STREQ(GetFuncType("restore_context"), "SIGTYPE");
  // The keyboard reader is named for showjobs and accepted by addjob.
  EXPECT_STREQ(GetFuncName(ToPFI(iofunc)), "iofunc");
  EXPECT_STREQ(GetFuncType("iofunc"), "void");
  EXPECT_FALSE(IsCommand("iofunc"));
  EXPECT_TRUE(IsJobFunction(iofunc));
  EXPECT_FALSE(IsJobFunction(FromPFI<JobFunc>(GetFuncAddress("do_list_jobs"))));
  // Entered with their kinds: addjob runs a command as a job with its name
  // as its only word, and a no-argument job function as it is.
  EXPECT_EQ(GetFuncKind("do_list_jobs"), FUNC_COMMAND);
  EXPECT_EQ(GetFuncKind("ResetErrors"), FUNC_COMMAND);
  EXPECT_EQ(GetFuncKind("iofunc"), FUNC_NOARGS);
}

}  // namespace
