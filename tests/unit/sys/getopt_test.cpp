// The option parser on a table of usage texts and typed words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/getopt.h"

namespace {

// One expected Q_getopt call: the code it must return and, where the code makes them meaningful,
// the values it must leave in Q_optopt and optargc.
struct Step {
  int result;
  // Also set for a result of -2 that concerns one option, as with "-range 1" against "-range min
  // max". Null with -2 means that the number of positionals was wrong.
  const char* optopt;  // for result 1
  // Counts the leading word too: "-r 0 1" gives 3, and the closing result 0 counts "cmd", so "e 1
  // 2 3" gives 5. Where the test does not compare it, the rows hold a filler 0.
  int optargc;
};

struct Case {
  const char* usage;
  std::vector<std::string> words;  // after the command word "cmd"
  std::vector<Step> steps;
  // Everything printed to stderr over all steps of the case; an empty text requires silence.
  const char* stderr_text;
};

// Each case's expectations follow the parser's rules: option words are a dash
// and a lower-case letter; prefixes select; the positional count comes last.
const Case cases[] = {
    {"[path] -recursive -types", {"-r"}, {{1, "-recursive", 1}, {0, nullptr, 1}}, ""},
    {"x -in -index", {"a", "-in"}, {{-1, nullptr, 0}}, "cmd: Ambiguous command option '-in'\n"},
    {"x -in -index", {"a", "-ind"}, {{1, "-index", 1}, {0, nullptr, 2}}, ""},
    {"value", {"-5"}, {{0, nullptr, 2}}, ""},
    {"value", {"-h"}, {{-5, nullptr, 0}}, ""},
    {"value -hold", {"v", "-h"}, {{1, "-hold", 1}, {0, nullptr, 2}}, ""},
    {"value", {"v", "-usa"}, {{-6, nullptr, 0}}, ""},
    {"value", {"v", "-zzz"}, {{-1, nullptr, 0}}, "cmd: Unknown command option '-zzz'\n"},
    {"a -x", {"a", "-x"}, {{1, "-x", 1}, {0, nullptr, 2}}, ""},
    {"a -x", {"-x", "a"}, {{-2, "-x", 0}}, "cmd: Too many arguments to command option '-x'\n"},
    {"element dx dy dz", {"e", "1", "2"}, {{-2, nullptr, 4}}, "cmd: Too few command arguments\n"},
    {"element dx dy dz", {"e", "1", "2", "3", "4"}, {{-2, nullptr, 6}}, "cmd: Too many command arguments\n"},
    {"element dx dy dz", {"e", "1", "2", "3"}, {{0, nullptr, 5}}, ""},
    {"t -range min max -size n",
     {"t", "-range", "1"},
     {{-2, "-range", 0}},
     "cmd: Too few arguments to command option '-range'\n"},
    {"t -range min max -size n",
     {"t", "-s", "4", "-r", "0", "1"},
     {{1, "-size", 2}, {1, "-range", 3}, {0, nullptr, 2}},
     ""},
    {"[topic] -helpdir directory ...",
     {"-helpdir", "a", "b", "c"},
     {{1, "-helpdir", 4}, {0, nullptr, 1}},
     ""},
    {"[element] field-name", {}, {{-2, nullptr, 1}}, "cmd: Too few command arguments\n"},
    {"[element] field-name", {"a", "b", "c"}, {{0, nullptr, 4}}, ""},
    // words before the first option are positionals; a lone dash and -- are ordinary words
    {"a b", {"-", "--"}, {{0, nullptr, 3}}, ""},
    {"", {"x"}, {{-2, nullptr, 2}}, "cmd: Too many command arguments\n"},
    // options repeat, each occurrence returned in order
    {"-v", {"-v", "-v"}, {{1, "-v", 1}, {1, "-v", 1}, {0, nullptr, 1}}, ""},
};

// Runs each row through one initopt and as many Q_getopt calls as the row has steps. Parsing
// starts afresh per row, so a row may end on an error without reaching result 0.
TEST(Getopt, UsageTable) {
  for (const Case& c : cases) {
    std::vector<std::string> store = {"cmd"};
    store.insert(store.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in store, so store must be complete before this loop and
    // outlive the parse.
    for (std::string& s : store) argv.push_back(s.data());
    // The terminating null is not counted: argc comes from store, not from argv.
    argv.push_back(nullptr);
    int argc = static_cast<int>(store.size());
    testing::internal::CaptureStderr();
    ASSERT_EQ(initopt(argc, argv.data(), c.usage), 0);
    for (const Step& s : c.steps) {
      int r = Q_getopt(argc, argv.data());
      EXPECT_EQ(r, s.result) << c.usage;
      if (r == 1 || (r == -2 && s.optopt)) {
        EXPECT_STREQ(Q_optopt, s.optopt) << c.usage;
      }
      // For -2, optargc is compared only when the positional count is at fault: "e 1 2" against
      // three names leaves 4, the command word included.
      if (r == 1 || r == 0 || (r == -2 && !s.optopt)) {
        EXPECT_EQ(optargc, s.optargc) << c.usage;
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderr_text) << c.usage;
  }
}

// The option comes back first although "p1" was typed before it; the positionals follow with
// result 0.
TEST(Getopt, ArgumentsOfAnOptionAndPositionals) {
  char w[][8] = {"cmd", "p1", "-size", "42"};
  char* argv[] = {w[0], w[1], w[2], w[3], nullptr};
  initopt(4, argv, "pos -size n");
  ASSERT_EQ(Q_getopt(4, argv), 1);
  EXPECT_STREQ(optargv[0], "-size");
  EXPECT_STREQ(optargv[1], "42");
  ASSERT_EQ(Q_getopt(4, argv), 0);
  // At the end optargv is the caller's own array, with the command word at index 0 and the first
  // positional at index 1.
  EXPECT_EQ(optargv, argv);
  EXPECT_STREQ(optargv[1], "p1");
}

TEST(Getopt, CallAfterTheEndIsABug) {
  char w[][8] = {"cmd"};
  char* argv[] = {w[0], nullptr};
  initopt(1, argv, "");
  // This result 0 ends the parse; the next call, without a new initopt, must give -4 and name the
  // command.
  EXPECT_EQ(Q_getopt(1, argv), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Q_getopt(1, argv), -4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Q_getopt: called before initopt or after all arguments have been processed (this is a bug)\n"
            "        command == 'cmd'\n");
}

// printoptusage gets no usage text of its own, so it depends on the one given to initopt; the
// newline and tab inside it must come out unchanged.
TEST(Getopt, HelpPrintsTheUsageLineAsGiven) {
  char w[][8] = {"mycmd", "-help"};
  char* argv[] = {w[0], w[1], nullptr};
  const char* usage = "a b\n\t-opt x";
  initopt(2, argv, usage);
  EXPECT_EQ(Q_getopt(2, argv), -5);
  testing::internal::CaptureStderr();
  printoptusage(2, argv);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: mycmd a b\n\t-opt x\n");
}

TEST(Getopt, SaveAndRestoreAroundANestedParse) {
  char w[][8] = {"outer", "-a", "-b"};
  char* outer[] = {w[0], w[1], w[2], nullptr};
  initopt(3, outer, "-a -b");
  ASSERT_EQ(Q_getopt(3, outer), 1);
  EXPECT_STREQ(Q_optopt, "-a");
  // Taken after "-a" was returned, so the saved position is just before "-b".
  OptionState* s = savopt();
  ASSERT_NE(s, nullptr);
  char n[][8] = {"inner", "v"};
  char* inner[] = {n[0], n[1], nullptr};
  // The parser keeps a single current state, which this call replaces with that of the inner
  // command.
  initopt(2, inner, "value");
  EXPECT_EQ(Q_getopt(2, inner), 0);
  restoropt(s);
  // Continues with "-b"; a restart from the beginning would return "-a" again.
  ASSERT_EQ(Q_getopt(3, outer), 1);
  EXPECT_STREQ(Q_optopt, "-b");
  EXPECT_EQ(Q_getopt(3, outer), 0);
  // A null state has to be accepted; the test only requires that the call returns.
  restoropt(nullptr);
}

}  // namespace
