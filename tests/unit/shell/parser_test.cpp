// Limits of the parser and the evaluator: nesting beyond the grammar's parse
// stack of 10000 entries is the "memory exhausted" error, not a crash, and
// long word lists and glued words are walked without one level of recursion
// per word. Depths: a bracket or a prefix operator holds one entry, a binary
// operator of a chain one, a statement one and a control structure's body
// four more, so 1990 nested ifs (9950 entries) pass and 2001 do not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell_commands.h"
#include "shell/symtab.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// Runs script text as a file script at the bottom of the stack; returns the
// output, with "ABORT" appended when the run was abandoned.
std::string run_text(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  ParseInit();
  SetScript(nullptr, f, 0, nullptr, 0);
  testing::internal::CaptureStdout();
  bool aborted = false;
  try {
    Interpreter();
  } catch (TopLevelReturn&) {
    aborted = true;
  }
  std::string out = testing::internal::GetCapturedStdout();
  ResetErrors();
  ParseInit();
  return aborted ? out + "ABORT" : out;
}

TEST(Parser, DeepNestingIsAnErrorNotACrash) {
  struct Case {
    std::string text;
    int value;  // of n afterwards; -1: the parse stack overflows
  } cases[] = {
      {"n = " + repeat("(", 9990) + "1" + repeat(")", 9990) + "\n", 1},
      {"n = " + repeat("(", 10001) + "1" + repeat(")", 10001) + "\n", -1},
      {"n = " + repeat("- ", 9990) + "1\n", 1},  // an even number of minus signs
      {"n = " + repeat("- ", 10001) + "1\n", -1},
      {"n = 1" + repeat(" + 1", 9000) + "\n", 9001},
      {"n = 1" + repeat(" + 1", 200000) + "\n", -1},
      {repeat("if (1)\n", 1990) + "n = 7\n" + repeat("end\n", 1990), 7},
      {repeat("if (1)\n", 2001) + "n = 7\n", -1},
  };
  for (const Case& c : cases) {
    run_text("int n = 0\n");
    std::string out = run_text(c.text);
    if (c.value < 0) {
      EXPECT_NE(out.find("** Error - memory exhausted\n"), std::string::npos) << c.text.substr(0, 40);
      EXPECT_EQ(GetScriptInt("n"), 0) << c.text.substr(0, 40);
    } else {
      EXPECT_EQ(out, "") << c.text.substr(0, 40);
      EXPECT_EQ(GetScriptInt("n"), c.value) << c.text.substr(0, 40);
    }
  }
}

TEST(Parser, LongWordListsAndGluedWords) {
  STARTUP_shell();  // strlen
  const int words = 200000;
  std::string out = run_text(
      "function count\n return {argc}\nend\n"
      "int n = {count" + repeat(" a", words) + "}\n"
      "int glued = {strlen a" + repeat("{1}", words) + "}\n"
      "int loops = 0\nstr w\n"
      "foreach w (" + repeat("b ", words) + "c)\n loops = loops + 1\nend\n");
  EXPECT_EQ(out, "");
  EXPECT_EQ(GetScriptInt("n"), words);
  EXPECT_EQ(GetScriptInt("glued"), words + 1);
  EXPECT_EQ(GetScriptInt("loops"), words + 1);
  EXPECT_STREQ(GetScriptStr("w"), "c");
}

TEST(Parser, LastLineWithoutLineEndIsAStatement) {
  EXPECT_EQ(run_text("int last = 3"), "");
  EXPECT_EQ(GetScriptInt("last"), 3);
}

}  // namespace
