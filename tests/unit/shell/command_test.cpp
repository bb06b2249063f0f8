// The command table and the dispatcher's result conversions, fallbacks and
// redirection.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "shell/errors.h"
#include "shell/shell.h"

namespace {

// Stub entry with a fixed result, so the test knows exactly what the dispatcher must hand back;
// the negative value shows that the sign survives the conversion.
int t_int(int, char**) {
  return -42;
}
float t_float(int, char**) {
  return 0.1f;
}
double t_double(int, char**) {
  return 0.1;
}
// Returns a fresh copy, not the literal, because the test hands the dispatched result to
// FreeScriptValue.
char* t_str(int, char**) {
  return CopyString("text");
}
// The words are local arrays that end with this call, so the list stays readable for the caller
// only because CopyArgv copies the strings as well as the pointers.
char** t_list(int, char**) {
  char a[] = "p", b[] = "q";
  char* w[] = {a, b};
  return CopyArgv(2, w);
}
// Holds the argc of the last t_void call. -1 means it has not run, a value no real call gives
// because the command name itself counts as one word.
int seen_argc = -1;
void t_void(int argc, char**) {
  seen_argc = argc;
}
void t_other(int, char**) {}

// Dispatches a command as if its words had been typed. All strings are stored before any pointer
// is taken, since a growing vector could move them. The closing null is not counted in argc. Words
// and vector end with this call, so a result must not point into them.
ScriptValue run(std::initializer_list<const char*> words) {
  std::vector<std::string> store(words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& s : store) argv.push_back(s.data());
  argv.push_back(nullptr);
  return ExecuteCommand(static_cast<int>(store.size()), argv.data());
}

TEST(Command, ResultTypesConvert) {
  AddFunc("t_int", t_int, "int");
  AddFunc("t_float", t_float, "float");
  AddFunc("t_double", t_double, "double");
  AddFunc("t_str", t_str, "char*");
  AddFunc("t_list", t_list, "char**");
  AddFunc("t_void", t_void, "void");
  AddFunc("t_sig", t_other, "SIGTYPE");
  AddFunc("t_empty", t_other, "");

  ScriptValue v = run({"t_int"});
  EXPECT_EQ(v.type, IntType());
  EXPECT_EQ(v.value.r_int, -42);

  // The single-precision 0.1 widened: 0.100000001490116..., not the double 0.1.
  v = run({"t_float"});
  EXPECT_EQ(v.type, FloatType());
  EXPECT_DOUBLE_EQ(v.value.r_float, static_cast<double>(0.1f));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v.value.r_float);
  EXPECT_STREQ(buf, "0.100000001490116");
  // Guards against a conversion that goes through decimal text: printing 0.1f as "0.1" and reading
  // it back would give the double 0.1.
  EXPECT_NE(v.value.r_float, 0.1);

  v = run({"t_double"});
  EXPECT_EQ(v.type, FloatType());
  EXPECT_EQ(v.value.r_float, 0.1);

  v = run({"t_str"});
  EXPECT_EQ(v.type, StrType());
  EXPECT_STREQ(v.value.r_str, "text");
  // Must come before v is assigned again, or the string would be lost without being freed.
  FreeScriptValue(&v);

  v = run({"t_list"});
  EXPECT_EQ(v.type, ArgListType());
  EXPECT_STREQ(v.value.r_arglist[1], "q");
  EXPECT_EQ(v.value.r_arglist[2], nullptr);
  FreeScriptValue(&v);

  for (const char* name : {"t_void", "t_sig", "t_empty"}) {
    v = run({name, "x"});
    EXPECT_EQ(v.type, IntType()) << name;
    EXPECT_EQ(v.value.r_int, 0) << name;
  }
  // The name and "x" make 2. Only t_void writes the variable, so the later t_sig and t_empty runs
  // leave it alone.
  EXPECT_EQ(seen_argc, 2);
}

// The dispatcher calls an entry through a pointer of the type its text
// names, so a text the function does not have would be a call through the
// wrong type: the check refuses it when the command is entered (and, for
// command table rows, when the table compiles).
TEST(Command, ResultTypeTextMustBeTheFunctionsOwn) {
  static_assert(ResultTypeFits<int>("int") && ResultTypeFits<char**>("char**"));
  static_assert(ResultTypeFits<void>("void") && ResultTypeFits<void>("SIGTYPE") && ResultTypeFits<void>(""));
  static_assert(!ResultTypeFits<int>("void") && !ResultTypeFits<float>("double") && !ResultTypeFits<void>("int"));
  // The death check runs in a child process, so t_bad never reaches this process's table.
  EXPECT_DEATH(AddFunc("t_bad", t_int, "void"), "command 't_bad' is registered with result type 'void'");
  EXPECT_DEATH(AddFunc("t_bad", t_void, "int"), "command 't_bad' is registered with result type 'int'");
}

TEST(Command, ReplacementKeepsCount) {
  AddFunc("t_rep", t_int, "int");
  // Counted after the first AddFunc, so the comparison holds whether or not the name was there
  // before.
  int n = NumFuncs();
  AddFunc("t_rep", t_double, "double");
  EXPECT_EQ(NumFuncs(), n);
  FuncEntry e = GetCommand("t_rep");
  EXPECT_EQ(e.function, ToPFI(t_double));
  EXPECT_STREQ(e.type, "double");
  EXPECT_EQ(IsCommand("t_rep"), 1);
  // A leading part of a registered name is not a match.
  EXPECT_EQ(IsCommand("t_re"), 0);
}

TEST(Command, AtSignNeverFindsACommand) {
  // The bare name is registered so that a lookup which dropped "@node" would find it and fail the
  // test.
  AddFunc("t_at", t_int, "int");
  EXPECT_EQ(GetCommand("t_at@node").function, nullptr);
  EXPECT_EQ(IsCommand("t_at@node"), 0);
  // With autoshell off, an unknown word gives the "undefined function" message instead of being
  // tried as a system command. It is switched on again at the end for later tests.
  SetAutoshell(0);
  testing::internal::CaptureStdout();
  ScriptValue v = run({"t_at@node"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "undefined function \"t_at@node\"\n");
  EXPECT_EQ(v.type, IntType());
  EXPECT_EQ(v.value.r_int, 0);
  SetAutoshell(1);
}

// The table holds 1000 names: the 1001st is refused with its message. Run in
// a child so the full table does not leak into other tests.
void fill_table_and_exit() {
  // Starts at the current count, so names already present use up the low numbers: with 12 entries
  // the first is fill12. The last is fill999, which the replacement step below relies on.
  for (int i = NumFuncs(); i < MAX_FUNCS; i++) AddFunc(("fill" + std::to_string(i)).c_str(), t_int, "int");
  bool full = NumFuncs() == MAX_FUNCS;
  testing::internal::CaptureStdout();
  AddFunc("one_too_many", t_int, "int");
  std::string out = testing::internal::GetCapturedStdout();
  // Replacing an existing name still works at the limit.
  AddFunc("fill999", t_double, "double");
  bool ok = full && out == "AddFunc: exceeded max functions: can not add one_too_many\n" &&
            !IsCommand("one_too_many") && NumFuncs() == MAX_FUNCS &&
            GetCommand("fill999").function == ToPFI(t_double);
  // The exit status carries the verdict to the parent. _exit skips the exit handlers and static
  // destructors that the child shares with the test program.
  _exit(ok ? 0 : 1);
}

TEST(Command, ThousandAndFirstNameIsRefused) {
  EXPECT_EXIT(fill_table_and_exit(), testing::ExitedWithCode(0), "");
}

TEST(Command, TraceLine) {
  AddFunc("t_trace", t_void, "void");
  SetCommandTraceLevel(5);
  EXPECT_EQ(GetCommandTraceLevel(), 1);
  testing::internal::CaptureStdout();
  run({"t_trace", "a", "b c"});
  run({"t_trace"});
  std::string out = testing::internal::GetCapturedStdout();
  // Switched off before the comparison, so later tests do not print trace lines into their
  // captured output.
  SetCommandTraceLevel(0);
  EXPECT_EQ(out, "Command t_trace({a},{b c})\nCommand t_trace()\n");
}

// With no words there is no argv[0], so the count has to be checked before the vector is read.
TEST(Command, EmptyVectorGivesIntZero) {
  ScriptValue v = ExecuteCommand(0, nullptr);
  EXPECT_EQ(v.type, IntType());
  EXPECT_EQ(v.value.r_int, 0);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Command, RedirectionToFileTruncatesAndAppends) {
  AddFunc("echo", do_echo, "void");
  AddFunc("t_str", t_str, "char*");
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char dir[] = "/tmp/korvale_redirXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/out";
  run({"echo", "a", ">", out.c_str()});
  EXPECT_EQ(slurp(out), "a\n");
  run({"echo", "b", ">>", out.c_str()});
  EXPECT_EQ(slurp(out), "a\nb\n");
  run({"echo", "c", ">", out.c_str()});
  EXPECT_EQ(slurp(out), "c\n");
  // A redirected string command gives INT 0.
  ScriptValue v = run({"t_str", ">", out.c_str()});
  EXPECT_EQ(v.type, IntType());
  EXPECT_EQ(v.value.r_int, 0);
  // A ">" as the last word is an ordinary argument.
  testing::internal::CaptureStdout();
  run({"echo", "x", ">"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x >\n");
  unlink(out.c_str());
  rmdir(dir);
}

TEST(Command, RedirectionThroughPipe) {
  AddFunc("echo", do_echo, "void");
  char dir[] = "/tmp/korvale_pipeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/piped";
  // The file is read as soon as run returns, so the dispatcher must have closed the pipe and
  // waited for tr by then.
  run({"echo", "hello", "|", "tr", "a-z", "A-Z", ">", out.c_str()});
  EXPECT_EQ(slurp(out), "HELLO\n");
  unlink(out.c_str());
  rmdir(dir);
}

TEST(Command, UnopenableTargetRunsNothing) {
  AddFunc("t_void", t_void, "void");
  // Earlier tests may have left a count here; -1 makes a run of t_void visible.
  seen_argc = -1;
  testing::internal::CaptureStderr();
  ScriptValue v = run({"t_void", ">", "/nonexistent/x"});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen_argc, -1);
  EXPECT_EQ(v.value.r_int, 0);
  // rfind from position 0 tests only the start of the message; the system's reason after it is not
  // compared.
  EXPECT_EQ(err.rfind("/nonexistent/x: ", 0), 0u) << err;
}

// Output must come back to standard output even when the redirected command
// returns to the top level.
TEST(Command, RedirectionUndoneOnTopLevelReturn) {
  AddFunc("abort", do_abort, "SIGTYPE");
  AddFunc("echo", do_echo, "void");
  char dir[] = "/tmp/korvale_abortXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/o";
  // The command leaves by exception, so the redirection has to be undone during unwinding, not by
  // code after the call.
  EXPECT_THROW(run({"abort", ">", out.c_str()}), TopLevelReturn);
  testing::internal::CaptureStdout();
  run({"echo", "back"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "back\n");
  unlink(out.c_str());
  rmdir(dir);
}

TEST(Command, SystemCommandFallback) {
  SetAutoshell(1);
  ResetErrors();
  testing::internal::CaptureStdout();
  ScriptValue ok = run({"true"});
  ScriptValue bad = run({"false"});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok.value.r_int, 0);
  // This is the wait status, not the exit code: false exits with 1, which sits in the second byte,
  // 1 * 256 = 256.
  EXPECT_EQ(bad.value.r_int, 256);
  EXPECT_NE(out.find("** Error - executing false: code 256\n"), std::string::npos) << out;
  ResetErrors();
}

// Run alone in a child: the table must hold exactly the names below.
void list_commands_and_exit() {
  // Taken before anything is added. The listing is compared only if the table began empty, since
  // names from earlier tests would appear in it too.
  bool clean = NumFuncs() == 0;
  AddFunc("listcommands", ShowFuncNames, "void");
  // Entered out of order, so a listing in table order would not match the sorted text.
  for (const char* n : {"d", "b", "e", "a", "c"}) AddFunc(n, t_int, "int");
  testing::internal::CaptureStdout();
  char cmd[] = "listcommands";
  char* argv[] = {cmd, nullptr};
  ShowFuncNames(1, argv);
  std::string out = testing::internal::GetCapturedStdout();
  char expect[200];
  std::snprintf(expect, sizeof expect, "\nAvailable commands:\n%-20s%-20s%-20s%-20s\n%-20s%-20s\n\n", "a",
                "b", "c", "d", "e", "listcommands");
  _exit(!clean || out == expect ? 0 : 1);
}

TEST(Command, ListCommandsSortedFourToALine) {
  EXPECT_EXIT(list_commands_and_exit(), testing::ExitedWithCode(0), "");
}

}  // namespace
