// The line editor's keys, cursor movement, overwrite and insert modes,
// Ctrl-W, history recall and escape keys, fed key by key as typed. Each
// expected line is the one the key rules give (worked out by hand, for
// Ctrl-W the four lines of the rules' own examples).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "shell/escape.h"
#include "shell/jobs.h"
#include "shell/terminal.h"

namespace {

std::string read_line(const std::string& typed) {
  char buf[200];
  testing::internal::CaptureStdout();  // prompt and echo
  AddStringToBuffer(typed.c_str());
  char* got = nbgets(buf, sizeof buf, stdin);
  testing::internal::GetCapturedStdout();
  return got ? std::string(got) : std::string("<null>");
}

// The real keyboard path: keys written into a pipe that stands in for
// standard input, read by the keyboard job while the line reader waits, so
// that each line's keys come after the reader has started the line.
struct PipeKeyboard {
  int fds[2] = {-1, -1};
  int saved = -1;
  PipeKeyboard() {
    if (pipe(fds) != 0) return;
    saved = dup(0);
    dup2(fds[0], 0);
    AddJob(iofunc, 1);
  }
  ~PipeKeyboard() {
    InitJobs();
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    close(fds[1]);
  }
  std::string line(const std::string& typed) {
    if (write(fds[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return "<unwritten>";
    char buf[200];
    testing::internal::CaptureStdout();
    char* got = nbgets(buf, sizeof buf, stdin);
    testing::internal::GetCapturedStdout();
    return got ? std::string(got) : std::string("<null>");
  }
};

struct LineEditorTest : ::testing::Test {
  void SetUp() override {
    SetTtyMode(1);
    EnableHistory(1);
    InitJobs();
  }
  void TearDown() override { InitJobs(); }
};

constexpr char A = 1, B = 2, D = 4, E = 5, F = 6, BS = 8, TAB = 9, R = 18, U = 21, W = 23, X = 24, DEL = 127;

std::string keys(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p;
  return s;
}
std::string k(char c, int n = 1) { return std::string(n, c); }

}  // namespace

TEST_F(LineEditorTest, KeysOnOneLine) {
  const struct {
    std::string typed, line;
  } cases[] = {
      {keys({"abc", k(B, 2), "X\n"}), "aXc\n"},                // overwrite
      {keys({"abc", k(B, 2), k(TAB), "X\n"}), "aXbc\n"},       // insert after Tab
      {keys({"abc", k(B, 2), "X\n"}), "aXc\n"},                // the next line overwrites again
      {keys({"abc", k(BS, 2), "X\n"}), "aXc\n"},               // Backspace only moves
      {keys({"abc", k(DEL), "\n"}), "ab\n"},                   // DEL deletes left of the cursor
      {keys({"abc", k(A), k(DEL), "\n"}), "bc\n"},             // ... at the start, the one under it
      {keys({"abc", k(D), "\n"}), "ab\n"},                     // Ctrl-D at the end: the last one
      {keys({k(D), "\n"}), "\n"},                              // ... on an empty line nothing
      {keys({"abc", k(A), k(D), "\n"}), "bc\n"},               // ... under the cursor
      {keys({"abc", k(B, 2), "\n"}), "abc\n"},                 // Enter completes the whole line
      {keys({"abc", k(B, 2), k(X)}), "a\n"},                   // Ctrl-X only the part left of it
      {keys({"abc", k(A), k(E), "X\n"}), "abcX\n"},            // Ctrl-E to the end
      {keys({"abc", k(A), k(F), "X\n"}), "aXc\n"},             // Ctrl-F one right
      {keys({"abc", k(A), k(B), "X\n"}), "Xbc\n"},             // no move left of the start
      {keys({"abc", k(U), "ok\n"}), "ok\n"},                   // Ctrl-U
      {keys({"ab", k(R), "c\n"}), "abc\n"},                    // Ctrl-R redraws only
      {keys({"ls foo  bar", k(W), "\n"}), "ls foo  \n"},       // Ctrl-W at the end
      {keys({"ls foo  bar", k(B, 3), k(W), "\n"}), "ls ar\n"}, // on the b
      {keys({"ls foo  bar", k(B, 4), k(W), "\n"}), "ls  bar\n"},  // on the second blank
      {keys({"ls foo  ", k(W), "\n"}), "ls \n"},
      {keys({" x", k(A), k(W), "\n"}), "x\n"},                 // at the start even a blank goes
  };
  for (const auto& c : cases) EXPECT_EQ(read_line(c.typed), c.line) << c.typed;
}

TEST_F(LineEditorTest, HistoryRecall) {
  PipeKeyboard kb;
  kb.line("first entry\n");
  kb.line("newest entry\n");
  const char P = 16, N = 14;
  EXPECT_EQ(kb.line(keys({k(P), "\n"})), "newest entry\n");
  // That line is the newest entry now.
  EXPECT_EQ(kb.line(keys({k(P, 3), "\n"})), "first entry\n");
  // Past the newest entry the line is empty; at entry 0 it stays there.
  EXPECT_EQ(kb.line(keys({k(P), k(N, 2), "typed\n"})), "typed\n");
  std::string oldest = History(0);
  EXPECT_EQ(kb.line(keys({k(P, HistoryCnt() + 3), "\n"})), oldest + "\n");
  // A recalled line is edited like a typed one.
  kb.line("echo abc\n");
  EXPECT_EQ(kb.line(keys({k(P), k(B), "X\n"})), "echo abX\n");
}

TEST_F(LineEditorTest, EscapeKeys) {
  ClearEscapes();
  AddEscapeString("[A", "<^P>", 0, "up");
  AddEscapeString("[Z", "x<c65><CR>", 0, "");
  PipeKeyboard kb;
  kb.line("echo before\n");
  EXPECT_EQ(kb.line("\x1b[A\n"), "echo before\n");
  EXPECT_EQ(kb.line("\x1b[Z"), "xA\n");
  // A sequence nothing is bound to is typed in without the ESC.
  EXPECT_EQ(kb.line("\x1bqr\n"), "qr\n");
  ClearEscapes();
}

TEST(TermParse, ParameterCodes) {
  EXPECT_EQ(TermParse("\x1b[%i%d;%dH", 4, 9), "\x1b[5;10H");
  EXPECT_EQ(TermParse("%2/%3/%%", 7, 8), "07/008/%");
  EXPECT_EQ(TermParse("%+ %+ ", 1, 2), "!\"");  // 1 + blank, 2 + blank
  EXPECT_EQ(TermParse("%.%x", 65, 0), "Ax");
}
