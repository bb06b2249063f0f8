// Counted errors and warnings, their maxima and the silence level.
#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <string>

#include "shell/errors.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"

namespace {

struct ErrorsTest : testing::Test {
  void SetUp() override {
    ResetErrors();
    MaxErrors(10);
    MaxWarnings(20);
    SetSilent(0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ErrorsTest, EleventhErrorReturnsToTopLevel) {
  testing::internal::CaptureStdout();
  for (int i = 1; i <= 10; i++) EXPECT_EQ(Error(), i);
  EXPECT_THROW(Error(), TopLevelReturn);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ErrorCount(), 0);
  std::string expect;
  for (int i = 0; i < 10; i++) expect += "** Error - ";
  expect += "** Error - Exceeded the maximum number of errors (10)\n\n";
  EXPECT_EQ(out, expect);
}

TEST_F(ErrorsTest, MaximumZeroAbortsAtFirst) {
  MaxErrors(0);
  testing::internal::CaptureStdout();
  EXPECT_THROW(Error(), TopLevelReturn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "** Error - Exceeded the maximum number of errors (0)\n\n");
}

TEST_F(ErrorsTest, SilentWarningsStillCount) {
  SetSilent(1);
  testing::internal::CaptureStdout();
  for (int i = 1; i <= 20; i++) EXPECT_EQ(Warning(), i);
  EXPECT_THROW(Warning(), TopLevelReturn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exceeded the maximum number of warnings (20)\n\n");
}

TEST_F(ErrorsTest, SilenceAndMaxCommands) {
  char c[] = "silent", n3[] = "3", two[] = "2", extra[] = "x";
  char* get[] = {c, nullptr};
  char* set[] = {c, n3, nullptr};
  char* bad[] = {c, n3, extra, nullptr};
  EXPECT_EQ(do_silent(1, get), 0);
  EXPECT_EQ(do_silent(2, set), 3);
  EXPECT_EQ(GetSilent(), 3);
  EXPECT_EQ(IsSilent(), 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(do_silent(3, bad), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: silent [level]\n");

  // At a nonzero level maxerrors stores quietly; at 0 it reports.
  char m[] = "maxerrors";
  char* me[] = {m, two, nullptr};
  testing::internal::CaptureStdout();
  do_set_maxerrors(2, me);
  SetSilent(0);
  char* me0[] = {m, nullptr};
  do_set_maxerrors(1, me0);
  char w[] = "maxwarnings";
  char* mw[] = {w, n3, nullptr};
  do_set_maxwarnings(2, mw);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "max errors = 2\nmax warnings = 3\n");
  EXPECT_EQ(GetMaxErrors(), 2);
  EXPECT_EQ(GetMaxWarnings(), 3);
}

TEST_F(ErrorsTest, ClearAndCommands) {
  testing::internal::CaptureStdout();
  do_error(1, nullptr);
  do_warning(1, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "** Error - * Warning - ");
  EXPECT_EQ(ErrorCount(), 1);
  EXPECT_EQ(WarningCount(), 1);
  do_clearerrors(1, nullptr);
  EXPECT_EQ(ErrorCount(), 0);
  EXPECT_EQ(WarningCount(), 0);
  testing::internal::CaptureStdout();
  EXPECT_THROW(do_abort(1, nullptr), TopLevelReturn);
  EXPECT_THROW(yyerror("syntax error"), TopLevelReturn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n** Error - syntax error\n\n");
}

TEST_F(ErrorsTest, InterruptFlagBecomesTopLevelReturn) {
  SetSignals();
  raise(SIGINT);
  EXPECT_EQ(InterruptPending(), 1);
  testing::internal::CaptureStdout();
  EXPECT_THROW(CheckInterrupt(), TopLevelReturn);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(InterruptPending(), 0);
  EXPECT_NO_THROW(CheckInterrupt());
  ClearSignals();
}

// A report past its limit inside a hold finishes the held work: the
// "Exceeded" line comes at once and the count restarts, but the return to
// the top level comes when the outermost hold ends, once; an interrupt waits
// for the first poll after it. A hold ended by an unwinding return adds no
// second one.
// A one-call report prints what Error() and its text printed as two calls:
// the prefix, then the text on its stream; past the limit the "Exceeded"
// line and the return, and no text.
TEST_F(ErrorsTest, OneCallReportsPrintThePrefixThenTheText) {
  struct Route {
    int (*report)(const char*, ...);
    bool on_stderr;
  };
  const Route routes[] = {{ReportError, false}, {ReportErrorOnStderr, true}};
  for (const Route& r : routes) {
    ResetErrors();
    MaxErrors(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.report("%s has %d\n", "/cell/soma", 3), 1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, r.on_stderr ? "** Error - " : "** Error - /cell/soma has 3\n");
    EXPECT_EQ(err, r.on_stderr ? "/cell/soma has 3\n" : "");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(r.report("%s\n", "never printed"), TopLevelReturn);
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "** Error - Exceeded the maximum number of errors (1)\n\n");
    EXPECT_EQ(err, "");
  }
}

TEST_F(ErrorsTest, HoldDefersTheReturnToItsOutermostEnd) {
  MaxWarnings(1);
  testing::internal::CaptureStdout();
  bool inner_done = false, outer_done = false;
  EXPECT_THROW(
      {
        ReturnHold outer;
        {
          ReturnHold inner;
          Warning();
          EXPECT_NO_THROW(Warning());
          EXPECT_TRUE(ReturnPending());
          EXPECT_EQ(WarningCount(), 0);
          inner_done = true;
        }
        outer_done = true;
      },
      TopLevelReturn);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "* Warning - * Warning - Exceeded the maximum number of warnings (1)\n\n");
  EXPECT_TRUE(inner_done);
  EXPECT_TRUE(outer_done);
  EXPECT_FALSE(ReturnPending());
  EXPECT_FALSE(ReturnHeld());
  { ReturnHold nothing_due; }

  MaxErrors(0);
  testing::internal::CaptureStdout();
  try {
    ReturnHold hold;
    Error();
    do_abort(1, nullptr);
  } catch (TopLevelReturn&) {
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "** Error - Exceeded the maximum number of errors (0)\n\n");
  EXPECT_FALSE(ReturnPending());
  // Out of memory unwinding through the hold stands for the return.
  testing::internal::CaptureStdout();
  try {
    ReturnHold hold;
    Error();
    throw std::bad_alloc();
  } catch (std::bad_alloc&) {
  }
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ReturnPending());
  EXPECT_NO_THROW({ ReturnHold after; });

  SetSignals();
  raise(SIGINT);
  {
    ReturnHold hold;
    EXPECT_NO_THROW(CheckInterrupt());
  }
  EXPECT_EQ(InterruptPending(), 1);
  testing::internal::CaptureStdout();
  EXPECT_THROW(CheckInterrupt(), TopLevelReturn);
  testing::internal::GetCapturedStdout();
  ClearSignals();
}

TEST_F(ErrorsTest, ExhaustedMemoryInBatchModeAborts) {
  // Batch mode: the report ends the process without asking.
  EXPECT_DEATH(
      {
        SetBatchMode(1);
        sig_msg_restore_context(0, 12);
      },
      "");
}

}  // namespace
