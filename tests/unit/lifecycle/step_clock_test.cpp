// The clock time of the runs that KORVALE_THREAD_FIGURES prints as the
// program ends: one figure for all `step` commands, counted on one thread
// as well as on several, and none without the setting.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
  std::string out;
  double wall = 0;  // s, the whole program
};

ScriptRun RunScript(const std::string& env, const fs::path& dir) {
  const char* source = std::getenv("KORVALE_SOURCE");
  const std::string simrc = std::string(source ? source : ".") + "/startup/.simrc";
  const fs::path out = dir / "out.txt";
  const std::string command = "cd '" + dir.string() + "' && env " + env + " '" + KORVALE_BINARY +
                              "' -altsimrc '" + simrc + "' -batch -notty clock.k > out.txt 2>&1";
  const auto t0 = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  ScriptRun r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(status, 0) << command;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  r.out = text.str();
  return r;
}

}  // namespace

TEST(StepClock, FiguresGiveTheClockTimeOfAllRunsOnAnyThreads) {
  const fs::path dir = fs::current_path() / "step_clock";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Two runs of a cable of 200 compartments; the model is built and reset
  // outside them.
  std::ofstream(dir / "clock.k") << "create neutral /c\n"
                                    "int i\n"
                                    "for (i = 0; i < 200; i = i + 1)\n"
                                    "  create compartment /c/x[{i}]\n"
                                    "end\n"
                                    "setclock 0 1e-5\n"
                                    "reset\n"
                                    "step 2000\n"
                                    "step 0.01 -time\n";
  const std::regex figure("steps: ([0-9.]+) s by the clock in ([0-9]+) runs\n");
  for (const char* threads : {"KORVALE_THREADS=1", "KORVALE_THREADS=4"}) {
    SCOPED_TRACE(threads);
    const ScriptRun r = RunScript(std::string(threads) + " KORVALE_THREAD_FIGURES=1", dir);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, figure)) << r.out;
    EXPECT_EQ(m[2].str(), "2");
    const double seconds = std::atof(m[1].str().c_str());
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, r.wall);
  }
  const ScriptRun quiet = RunScript("KORVALE_THREADS=1 KORVALE_THREAD_FIGURES=0", dir);
  EXPECT_EQ(quiet.out.find("by the clock"), std::string::npos) << quiet.out;
}
