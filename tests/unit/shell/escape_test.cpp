// The escape-key table: translation of key codes, the first-match rule,
// the table's order, listescape's layout, and escape keys typed into the line
// editor through the keyboard reader.
#include "shell/escape.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/jobs.h"
#include "shell/shell.h"
#include "shell/terminal.h"

namespace {

std::string run(void (*command)(int, char**), std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Usage lines go to standard error: both are returned, output first.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  command(static_cast<int>(words.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  return out + testing::internal::GetCapturedStderr();
}

TEST(EscapeText, KeyCodes) {
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      {"<^P>", "\x10"},
      {"<^@>x", std::string("\0x", 2)},
      {"<^[>", "\x1b"},
      {"<^a>", "!"},  // only the 0x40 bit is cleared: 0x61 -> 0x21
      {"<c65><c066>", "AB"},
      {"echo hi<CR>", "echo hi\n"},
      {"a<^P", "a<^P"},    // no closing ">": copied
      {"<xy>z", "<xy>z"},  // unknown code: copied
      {"<c300>", "<c300>"},
      {"<c>", "<c>"},
      {"<^PQ>", "<^PQ>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateEscapeText(c.text), c.want) << c.text;
}

TEST(EscapeTable, FirstMatchDecides) {
  ClearEscapes();
  AddEscapeString("[1", "short", 0, nullptr);
  AddEscapeString("[1~", "long", 0, nullptr);  // newer, and "[1" is a prefix of it
  EscapeEntry e;
  EXPECT_EQ(LookupEscape("[", &e), ESCAPE_PARTIAL);
  EXPECT_EQ(LookupEscape("[1", &e), ESCAPE_PARTIAL);  // the older "[1" never fires
  ASSERT_EQ(LookupEscape("[1~", &e), ESCAPE_FULL);
  EXPECT_EQ(e.replacement, "long");
  EXPECT_EQ(LookupEscape("[2", &e), ESCAPE_NONE);
  EXPECT_EQ(LookupEscape("[1~x", &e), ESCAPE_NONE);
  ClearEscapes();
}

TEST(EscapeTable, AddEscapeAndListescape) {
  ClearEscapes();
  EXPECT_EQ(run(do_escape_seq, {"addescape", "[A", "<^P>", "-id", "up"}), "");
  run(do_escape_seq, {"addescape", "[B", "showjobs now", "-execute"});
  // The same sequence again: updated in place, still below the newer [B.
  run(do_escape_seq, {"addescape", "[A", "<^N> x"});
  ASSERT_EQ(EscapeCount(), 2);
  std::string want =
      "AVAILABLE ESCAPE KEYS\n"
      "---------------------\n"
      "[B                         EXEC      showjobs now \n"
      "[A                         REPLACE   <^N> x \n"
      "\n";
  EXPECT_EQ(run(do_list_esc, {"listescape"}), want);
  EscapeEntry e;
  ASSERT_EQ(LookupEscape("[A", &e), ESCAPE_FULL);
  EXPECT_EQ(e.replacement, "\x0e x");
  EXPECT_EQ(e.id, "");  // the update has no -id
  EXPECT_EQ(e.execute, 0);

  // Words that do not fit the usage add nothing.
  EXPECT_NE(run(do_escape_seq, {"addescape", "[C"}).find("usage: addescape esc-sequence string -execute -id string\n"),
            std::string::npos);
  EXPECT_NE(run(do_escape_seq, {"addescape", "[C", "x", "-id"}).find("usage: addescape"), std::string::npos);
  EXPECT_NE(run(do_list_esc, {"listescape", "extra"}).find("usage: listescape \n"), std::string::npos);
  EXPECT_EQ(EscapeCount(), 2);
  ClearEscapes();
}

std::vector<std::string> probe_calls;
void esc_probe(int argc, char** argv) {
  std::string s;
  for (int i = 0; i < argc; i++) s += std::string(i ? "|" : "") + argv[i];
  probe_calls.push_back(s);
}

// Keys are written into a pipe that stands in for the terminal and read by
// the keyboard reader, which routes the characters after ESC to the matcher.
struct EscapeKeys : ::testing::Test {
  int fds[2] = {-1, -1};
  int saved_stdin = -1;
  void SetUp() override {
    SetTtyMode(1);
    EnableHistory(1);
    InitJobs();
    ClearEscapes();
    ASSERT_EQ(pipe(fds), 0);
    saved_stdin = dup(0);
    dup2(fds[0], 0);
    AddJob(iofunc, 1);
  }
  void TearDown() override {
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(fds[0]);
    close(fds[1]);
    InitJobs();
    ClearEscapes();
  }
  std::string type_line(const std::string& keys) {
    EXPECT_EQ(write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    char buf[200];
    testing::internal::CaptureStdout();
    char* got = nbgets(buf, sizeof buf, stdin);
    testing::internal::GetCapturedStdout();
    return got ? got : "<null>";
  }
};

TEST_F(EscapeKeys, UpArrowRecallsThePreviousLine) {
  AddEscapeString("[A", "<^P>", 0, "up");
  EXPECT_EQ(type_line("echo first\n"), "echo first\n");
  EXPECT_EQ(type_line("\x1b[A\n"), "echo first\n");
}

TEST_F(EscapeKeys, UnboundSequenceIsTypedWithoutEsc) {
  AddEscapeString("[A", "<^P>", 0, "up");
  // "[" waits for more, "Z" matches nothing: both are typed.
  EXPECT_EQ(type_line("a\x1b[Zq\n"), "a[Zq\n");
  EXPECT_EQ(type_line("\x1bx\n"), "x\n");
}

TEST_F(EscapeKeys, ReplacementEndingInCrCompletesTheLine) {
  AddEscapeString("OP", "echo f1<CR>", 0, "F1");
  EXPECT_EQ(type_line("\x1bOP"), "echo f1\n");
}

TEST_F(EscapeKeys, ExecuteRunsTheWordsAsACommand) {
  AddFunc("esc_probe", esc_probe, "void");
  AddEscapeString("[B", "esc_probe one 'two three'", 1, "");
  probe_calls.clear();
  EXPECT_EQ(type_line("z\x1b[By\n"), "zy\n");  // nothing is typed for it
  ASSERT_EQ(probe_calls.size(), 1u);
  EXPECT_EQ(probe_calls[0], "esc_probe|one|two three");
}

}  // namespace
