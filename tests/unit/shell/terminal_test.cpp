// The terminal line reader over the simple editor: completed lines, erase
// keys, the "!" history references, the prompt numbering, and the keyboard
// reader's polling while a simulation holds the processor.
#include "shell/terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <string>
#include <thread>

#include "shell/jobs.h"
#include "shell/shell_commands.h"

namespace {

std::string read_line(const char* typed, int size = 200) {
  char buf[200];
  testing::internal::CaptureStdout();  // the prompt and the echo
  AddStringToBuffer(typed);
  char* got = nbgets(buf, size, stdin);
  testing::internal::GetCapturedStdout();
  return got ? std::string(got) : std::string("<null>");
}

struct TerminalTest : ::testing::Test {
  void SetUp() override {
    SetTtyMode(1);
    EnableHistory(1);
    InitJobs();
  }
  void TearDown() override { InitJobs(); }
};

TEST_F(TerminalTest, LinesAreCountedAndRecorded) {
  int count = CommandCount();
  int hist = HistoryCnt();
  EXPECT_EQ(read_line("echo hi\n"), "echo hi\n");
  EXPECT_EQ(CommandCount(), count + 1);
  ASSERT_EQ(HistoryCnt(), hist + 1);
  EXPECT_STREQ(History(hist), "echo hi");
  // A blank line comes back unchanged, uncounted and unrecorded.
  // (Tab is the insert-mode key, not a typed character.)
  EXPECT_EQ(read_line("  \t \n"), "   \n");
  EXPECT_EQ(CommandCount(), count + 1);
  EXPECT_EQ(HistoryCnt(), hist + 1);
}

TEST_F(TerminalTest, EraseKeysAndTypeAhead) {
  EXPECT_EQ(read_line("ab\x7f" "c\n"), "ac\n");     // DEL erases left of the cursor
  EXPECT_EQ(read_line("xyz\x15ok\n"), "ok\n");      // Ctrl-U erases the line
  // Two lines typed ahead come out one at a time, in order.
  testing::internal::CaptureStdout();
  AddStringToBuffer("first\nsecond\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_line(""), "first\n");
  EXPECT_EQ(read_line(""), "second\n");
  // A line longer than the caller's room is cut to size - 1.
  EXPECT_EQ(read_line("abcdef\n", 4), "abc");
}

TEST_F(TerminalTest, HistoryReferences) {
  read_line("setfield /a x 1\n");
  read_line("echo last\n");
  EXPECT_EQ(read_line("!!\n"), "echo last\n");
  EXPECT_EQ(read_line("!set y\n"), "setfield /a x 1 y\n");  // newest entry with the prefix
  int n = HistoryCnt();
  EXPECT_TRUE(EmptyLine(read_line(("!" + std::to_string(n) + "\n").c_str()).c_str()));  // no such entry
  EXPECT_EQ(read_line(("!" + std::to_string(n - 1) + "\n").c_str()), std::string(History(n - 1)) + "\n");
}

TEST_F(TerminalTest, PromptNumbering) {
  SetDefaultPrompt("korvale #!");
  DefaultPrompt();
  testing::internal::CaptureStdout();
  show_prompt();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "korvale #" + std::to_string(CommandCount()) + " > ");
  SetPrompt("plain");
  testing::internal::CaptureStdout();
  show_prompt();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain > ");
  AlternatePrompt("Name?");
  testing::internal::CaptureStdout();
  show_prompt();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Name? ");
  AlternatePrompt(nullptr);
  DefaultPrompt();
}

TEST_F(TerminalTest, OutsideTerminalModeNoLineIsRead) {
  SetTtyMode(0);
  char buf[16];
  EXPECT_EQ(nbgets(buf, sizeof buf, stdin), nullptr);
  EXPECT_STREQ(buf, "");
}

void busy_job() {}

TEST_F(TerminalTest, KeyboardIsPolledSparinglyDuringARun) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int saved = dup(0);
  dup2(fds[0], 0);
  AddJob(busy_job, 0);  // a running simulation
  ASSERT_EQ(GrabCpu(), 1);
  int before = CompletedLines();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(write(fds[1], "a\n", 2), 2);
  testing::internal::CaptureStdout();
  iofunc();  // first look after a long pause: reads
  int after_first = CompletedLines();
  ASSERT_EQ(write(fds[1], "b\n", 2), 2);
  iofunc();  // within the poll interval: no look at the keyboard
  int after_second = CompletedLines();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  iofunc();
  int after_third = CompletedLines();
  testing::internal::GetCapturedStdout();
  dup2(saved, 0);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(after_first, before + 1);
  EXPECT_EQ(after_second, before + 1);
  EXPECT_EQ(after_third, before + 2);
  // Drain the two lines so other tests start with an empty editor.
  char buf[16];
  testing::internal::CaptureStdout();
  while (CompletedLines() > 0) nbgets(buf, sizeof buf, stdin);
  testing::internal::GetCapturedStdout();
}

}  // namespace

namespace {

std::string show_history(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  ShowHistory(static_cast<int>(words.size()), argv.data());
  return testing::internal::GetCapturedStdout();
}

TEST(History, ShowHistoryBounds) {
  EnableHistory(1);
  while (HistoryCnt() < 10) AddHistory("line\n");
  int n = HistoryCnt();
  EXPECT_EQ(show_history({"h", "5", "2"}), "");  // start after end: nothing
  std::string all = show_history({"h", "-1"});   // start taken as 0, end as newest
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), n);
  EXPECT_EQ(show_history({"h", "2", "2"}), "     2    " + std::string(History(2)) + "\n");
  // Recording off: nothing is added.
  EnableHistory(0);
  AddHistory("not kept");
  EXPECT_EQ(HistoryCnt(), n);
  EnableHistory(1);
}

}  // namespace
