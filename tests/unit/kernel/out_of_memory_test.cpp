// Running out of memory while a command builds elements: the real korvale
// binary under an address-space limit. A map or a repeated copy far too big
// for the limit is reported as an error, the copies made before memory ran
// out are taken back, and the session goes on: a small map afterwards is
// made whole. (An address-space limit does not work under the address
// sanitizer, which reserves far more address space than any limit here.)
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/child_io.h"

namespace fs = std::filesystem;

namespace {

fs::path Korvale() { return fs::canonical("/proc/self/exe").parent_path().parent_path() / "korvale"; }

struct LimitedRun {
  int status = -1;
  std::string out;
};

// Runs the script text in batch mode with the address space limited to
// limit_mb megabytes; standard output and standard error together.
LimitedRun RunLimited(const std::string& script, long limit_mb) {
  char tmpl[] = "/tmp/korvale_oom_XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  fs::path dir = tmpl;
  std::ofstream(dir / "s.k") << script;
  fs::path out = dir / "out.txt";
  pid_t pid = fork();
  if (pid == 0) {
    xtest::ChildInDirWithOutput(dir.c_str(), out.c_str());
    rlimit r{};
    r.rlim_cur = r.rlim_max = static_cast<rlim_t>(limit_mb) << 20;
    if (setrlimit(RLIMIT_AS, &r) != 0) _exit(126);
    std::string prog = Korvale().string();
    execl(prog.c_str(), prog.c_str(), "-nosimrc", "-batch", "-notty", "-silent", "1", "s.k", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  LimitedRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  r.out = ss.str();
  fs::remove_all(dir);
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Limits at which memory runs out at different places on the way (in the
// element copies themselves, in the tables a copy is entered into; 300 MB
// once ran out inside the linking of a copy into its parent).
const long kLimitsMb[] = {250, 260, 300, 400};

TEST(OutOfMemory, MapIsMadeWholeOrNotAtAll) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
  const std::string script =
      "create neutral /q\n"
      "create neutral /q/child\n"
      "create neutral /m\n"
      "create neutral /m/q[1]\n"
      "createmap /q /m 1 3000000\n"
      "echo left {countelementlist /m/#[]} {exists /m/q[1]} {exists /m/q[0]}\n"
      "createmap /q /m2 2 5\n"
      "echo small {countelementlist /m2/#[]}\n";
  for (long mb : kLimitsMb) {
    LimitedRun r = RunLimited(script, mb);
    EXPECT_EQ(r.status, 0) << mb << " MB\n" << r.out;
    EXPECT_TRUE(Has(r.out, "unable to create map")) << mb << " MB\n" << r.out;
    // The element the map would have replaced is back; no copy is left.
    EXPECT_TRUE(Has(r.out, "left 1 1 0\n")) << mb << " MB\n" << r.out;
    EXPECT_TRUE(Has(r.out, "small 10\n")) << mb << " MB\n" << r.out;
  }
}

TEST(OutOfMemory, RepeatedCopyLeavesNoCopies) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "address-space limits do not apply under the address sanitizer";
  const std::string script =
      "create neutral /q\n"
      "create neutral /q/child\n"
      "copy /q /c -repeat 3000000\n"
      "echo left {exists /c[0]} {countelementlist /#[]}\n"
      "copy /q /d -repeat 3\n"
      "echo small {countelementlist /d[]}\n";
  for (long mb : kLimitsMb) {
    LimitedRun r = RunLimited(script, mb);
    EXPECT_EQ(r.status, 0) << mb << " MB\n" << r.out;
    EXPECT_TRUE(Has(r.out, "copy: out of memory after ")) << mb << " MB\n" << r.out;
    // Only /proto, /output and /q remain at the root.
    EXPECT_TRUE(Has(r.out, "left 0 3\n")) << mb << " MB\n" << r.out;
    EXPECT_TRUE(Has(r.out, "small 3\n")) << mb << " MB\n" << r.out;
  }
}

}  // namespace
