// Shell commands whose effects are internal: debugfunc through the debug-flag
// table, addjob of a registered job function, cd ~user through the user
// database, setpriority's stored value.
#include "shell/shell_commands.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/jobs.h"
#include "shell/shell.h"

namespace {

// Runs a command with the given words, its output captured.
template <class F>
auto run(F f, std::vector<std::string> words, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto call = [&] { return f(static_cast<int>(words.size()), argv.data()); };
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    std::string o = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (out) *out = o;
    return 0;
  } else {
    auto r = call();
    std::string o = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (out) *out = o;
    return r;
  }
}

int DEBUG_TestHandler = 0;

TEST(ShellCommands, DebugFuncSetsTheNamedFlag) {
  RegisterDebugFlag("DEBUG_TestHandler", &DEBUG_TestHandler);
  debug = 1;
  std::string out;
  EXPECT_EQ(run(do_debug_func, {"debugfunc", "TestHandler", "3"}, &out), 4);  // flag + global level
  EXPECT_EQ(DEBUG_TestHandler, 3);
  EXPECT_EQ(out, "debug level 4\n");
  EXPECT_EQ(run(do_debug_func, {"debugfunc", "TestHandler"}), 4);  // no level: unchanged
  EXPECT_EQ(run(do_debug_func, {"debugfunc", "TestHandler", "1", "2"}), 0);  // too many words
  EXPECT_EQ(DEBUG_TestHandler, 3);
  // The lookup's own flag is the shell's and needs no registration.
  EXPECT_EQ(run(do_debug_func, {"debugfunc", "GetFuncAddress", "2"}, &out), 3);
  EXPECT_EQ(DEBUG_GetFuncAddress, 2);
  DEBUG_GetFuncAddress = 0;
  debug = 0;
}

void test_job() {}

TEST(ShellCommands, AddJobTakesOnlyJobFunctions) {
  InitJobs();
  HashFunc("test_job", test_job, "void");
  std::string out;
  run(do_add_job, {"addjob", "test_job", "2"}, &out);
  EXPECT_EQ(out, "addjob unable to add job test_job\n");  // named, but not a job
  RegisterJobFunction(test_job);
  run(do_add_job, {"addjob", "test_job", "2"}, &out);
  EXPECT_EQ(out, "");
  ASSERT_EQ(MaxJobs(), 1);
  EXPECT_EQ(JobSlot(0)->function, test_job);
  EXPECT_EQ(JobSlot(0)->priority, 2);
  run(do_change_priority, {"setpriority", "0", "-4"}, &out);
  EXPECT_EQ(out, "old priority = 2. new priority = -4\n");
  EXPECT_EQ(JobSlot(0)->priority, 0);  // stored as 0, as AddJob does
  EXPECT_EQ(GrabCpu(), 1);
  InitJobs();
}

TEST(ShellCommands, CdToAUsersHome) {
  passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  std::string home = pw->pw_dir;
  if (access(home.c_str(), X_OK) != 0) GTEST_SKIP() << "home directory not accessible";
  auto before = std::filesystem::current_path();
  EXPECT_EQ(run(do_cd, {"cd", std::string("~") + pw->pw_name}), 1);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(home));
  std::filesystem::current_path(before);
}

}  // namespace
