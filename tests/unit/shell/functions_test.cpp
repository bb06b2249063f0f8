// Running script functions from compiled code: a function defined by script
// text is called through ExecuteFunction with its words as $1, $2 ...
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"

namespace {

// Parses and runs script text as a file script at the bottom of the stack.
void run_text(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  ParseInit();
  SetScript(nullptr, f, 0, nullptr, 0);
  Interpreter();
}

int call(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteFunction(static_cast<int>(words.size()), argv.data());
}

TEST(ExecuteFunction, ScriptFunctionsCommandsAndResults) {
  run_text(
      "function twelve\n return \"12\"\nend\n"
      "function sum(a, b)\n return {a} + {b}\nend\n"
      "function loopret\n int i = 0\n while (1)\n  i = i + 1\n  if (i == 4)\n   return {i}\n  end\n end\nend\n"
      "function third\n return $3\nend\n");
  EXPECT_EQ(call({"twelve", "3"}), 12);
  EXPECT_EQ(call({"sum", "3", "4"}), 7);  // "3" + "4" is the float 7.0, cast to 7
  EXPECT_EQ(call({"loopret"}), 4);
  EXPECT_EQ(call({"third", "a", "b", "7"}), 7);  // the words are $1, $2, $3
  EXPECT_FALSE(InControlStructure());  // the loop depth is back to 0
  EXPECT_EQ(PTArgc(), 0);              // and the frame is gone
  // Not a script function: the command table (an unknown word gives 0).
  STARTUP_shell();
  SetUpFuncTable();
  EXPECT_EQ(call({"echo", "-n"}), 0);
  EXPECT_THROW(ExecuteFunction(0, nullptr), TopLevelReturn);
  ParseInit();
}

}  // namespace
