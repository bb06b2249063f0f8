// The log file: its framing by header and trailer, what the writers send to
// it, appending several stretches, and the failures of the logfile command.
#include "shell/logfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/errors.h"

namespace {

// Takes the words by value because the argument vector needs writable, zero-terminated character
// arrays, which data() of each copy supplies until the call returns. The closing null pointer is
// not counted in argc.
std::string run_logfile(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Usage lines go to standard error: both are returned, output first.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  do_logon(static_cast<int>(words.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  return out + testing::internal::GetCapturedStderr();
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed match
// in the caller.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The date text in ctime's form, e.g. "Mon Dec  1 17:02:03 2025".
const std::string DATE = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4})";

// The process id keeps test processes running at the same time out of each other's logs, and the
// name keeps the logs within one process apart.
std::string temp_path(const char* name) {
  return testing::TempDir() + "korvale_logfile_" + std::to_string(getpid()) + "_" + name;
}

// Logging state outlives a single test, so a log still open when a test ends early is closed here.
// The capture keeps the closing message out of the test output.
struct LogFile : ::testing::Test {
  void TearDown() override {
    testing::internal::CaptureStdout();
    do_logoff();
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(LogFile, OneStretchIsFramed) {
  std::string path = temp_path("one");
  // Logs are appended to, and regex_match must cover the whole file, so text left by an earlier
  // run would fail the match below.
  std::remove(path.c_str());
  std::string out = run_logfile({"logfile", path});
  EXPECT_TRUE(std::regex_match(out, std::regex("\nlogging to '" + path + "' at " + DATE + "\n\n"))) << out;
  ASSERT_TRUE(IsLogging());

  testing::internal::CaptureStdout();
  // The return value counts characters after formatting: "korvale #" is 9, "3" is 1 and " > " is
  // 3, giving 13.
  int n = lprintf("korvale #%d > ", 3);
  int m = lprint_only("echo hello\n");
  lprintf("hello\n");
  std::string seen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n, 13);
  EXPECT_EQ(m, 11);
  EXPECT_EQ(seen, "korvale #3 > hello\n");  // the typed line goes to the log only

  // Logging has to end before the file is read, since the trailer is only written then.
  out = run_logfile({"logfile", "-off"});
  EXPECT_TRUE(std::regex_match(out, std::regex("\nlogging done at " + DATE + "\n\n"))) << out;
  EXPECT_FALSE(IsLogging());
  std::string log = slurp(path);
  EXPECT_TRUE(std::regex_match(log, std::regex("\nlogging started at " + DATE + "\n\n"
                                               "korvale #3 > echo hello\nhello\n"
                                               "\nlogging done at " + DATE + "\n\n")))
      << log;
  std::remove(path.c_str());
}

TEST_F(LogFile, WithoutALogOnlyStandardOutput) {
  ASSERT_FALSE(IsLogging());
  testing::internal::CaptureStdout();
  // With no log open lprint_only has nowhere to write and returns 0, while lprintf still counts
  // the 5 characters of "seen" and its newline.
  EXPECT_EQ(lprint_only("nowhere %d\n", 1), 0);
  EXPECT_EQ(lprintf("seen\n"), 5);
  do_logoff();  // nothing open: no trailer
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "seen\n");
  EXPECT_EQ(run_logfile({"logfile"}), "");  // neither name nor -off: nothing
  EXPECT_FALSE(IsLogging());
}

TEST_F(LogFile, NewNameClosesTheOldLogAndAppends) {
  std::string a = temp_path("a"), b = temp_path("b");
  std::remove(a.c_str());
  std::remove(b.c_str());
  run_logfile({"logfile", a});
  run_logfile({"logfile", b});  // trailer into a, header into b
  testing::internal::CaptureStdout();
  lprintf("in b\n");
  testing::internal::GetCapturedStdout();
  run_logfile({"logfile", a});  // appended: a second framed block in a
  run_logfile({"logfile", "-off"});
  // An empty stretch: the header's blank line is followed directly by the newline that opens the
  // trailer, hence three newlines in a row.
  std::string block = "\nlogging started at " + DATE + "\n\n\nlogging done at " + DATE + "\n\n";
  EXPECT_TRUE(std::regex_match(slurp(a), std::regex(block + block))) << slurp(a);
  EXPECT_TRUE(std::regex_match(slurp(b), std::regex("\nlogging started at " + DATE + "\n\nin b\n"
                                                    "\nlogging done at " + DATE + "\n\n")))
      << slurp(b);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

TEST_F(LogFile, FailuresOfTheCommand) {
  // The error count is shared by the whole process, so it is cleared first to make the count of
  // exactly 1 below meaningful.
  ResetErrors();
  std::string out = run_logfile({"logfile", "/nonexistent-dir/x.log"});
  EXPECT_NE(out.find("** Error - unable to write to logfile '/nonexistent-dir/x.log'\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("logging to"), std::string::npos);
  EXPECT_EQ(ErrorCount(), 1);
  EXPECT_FALSE(IsLogging());

  out = run_logfile({"logfile", "-x"});
  EXPECT_NE(out.find("usage: logfile [file-name] -off\n"), std::string::npos) << out;
  EXPECT_FALSE(IsLogging());
  ResetErrors();
}

}  // namespace
