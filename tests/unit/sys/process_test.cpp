// Pipe streams and the system command of the autoshell fallback.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "sys/process.h"

namespace {

// Takes the words by value because argv needs writable characters; they live until ExecFork
// returns. The result is a wait status, not a plain exit code.
int exec_words(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& s : words) argv.push_back(s.data());
  argv.push_back(nullptr);
  return ExecFork(static_cast<int>(words.size()), argv.data());
}

TEST(Process, ExecForkStatus) {
  EXPECT_EQ(exec_words({"true"}), 0);
  // The exit code sits in the high byte of the status, so code 1 reads as 256.
  EXPECT_EQ(exec_words({"exit", "1"}), 256);
  EXPECT_EQ(exec_words({"exit", "3"}), 3 * 256);
}

// The shell is /bin/sh itself, whatever "sh" comes first on PATH.
TEST(Process, ShellIsNotTakenFromPath) {
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char dir[] = "/tmp/korvale_pathXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string fake = std::string(dir) + "/sh";
  FILE* f = std::fopen(fake.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("#!/bin/sh\nexit 9\n", f);
  std::fclose(f);
  // Without the execute bit a PATH search would pass over the fake shell, and the test could not
  // tell the difference.
  chmod(fake.c_str(), 0755);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (std::string(dir) + ":" + old_path).c_str(), 1);
  // The fake shell would exit with 9, a status of 2304 instead of 0.
  int status = exec_words({"exit", "0"});
  FILE* p = Q_popen("exit 0", "w");
  ASSERT_NE(p, nullptr);
  Q_pclose(p);
  setenv("PATH", old_path.c_str(), 1);
  unlink(fake.c_str());
  rmdir(dir);
  EXPECT_EQ(status, 0);
}

TEST(Process, PopenReadsAndWrites) {
  FILE* r = Q_popen("echo from-child", "r");
  ASSERT_NE(r, nullptr);
  char buf[64] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, r), nullptr);
  EXPECT_STREQ(buf, "from-child\n");
  Q_pclose(r);

  // Cleared first so that EINVAL can only come from the refused mode.
  errno = 0;
  EXPECT_EQ(Q_popen("true", "x"), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

TEST(Process, EleventhPipeFailsWithENOSPC) {
  std::vector<FILE*> open;
  // Each cat waits for input, so every slot stays taken until its stream is closed.
  for (int i = 0; i < MAX_PFILES; i++) {
    FILE* p = Q_popen("cat >/dev/null", "w");
    ASSERT_NE(p, nullptr) << i;
    open.push_back(p);
  }
  errno = 0;
  EXPECT_EQ(Q_popen("cat >/dev/null", "w"), nullptr);
  EXPECT_EQ(errno, ENOSPC);
  for (FILE* p : open) Q_pclose(p);
  // All slots are free again.
  FILE* p = Q_popen("true", "w");
  EXPECT_NE(p, nullptr);
  Q_pclose(p);
}

// A stream that Q_popen did not open must stay open and remain the caller's to close, which the
// successful write shows.
TEST(Process, PcloseLeavesUnknownStreamsAlone) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Q_pclose(f);
  EXPECT_GE(std::fputs("still open", f), 0);
  std::fclose(f);
}

}  // namespace
