// Shared set-up of the output library's unit tests: the program's libraries
// once per test program, a fresh run directory per test (every file a test
// writes lands there), and a reader of FMT1 files written here from the
// file layout alone, independent of the library's own readers.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tests/unit/kernel/kernel_fixture.h"
#include "tests/unit/library_loaded.h"

inline void EnsureOutputLibraries() { EnsureLibrariesLoaded(); }

// Each test runs in output_runs/<suite>.<test> beside the test program,
// emptied first, with a plain schedule of the outputs.
class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureOutputLibraries();
    ClearTree();
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    start_ = std::filesystem::current_path();
    // Beside the test program in the build tree, wherever it is started from.
    dir_ = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "output_runs" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    Run("deletetasks");
    Run("addtask Simulate /##[CLASS=output] -action PROCESS");
    Run("setclock 0 0.01");
  }
  void TearDown() override {
    ClearTree();
    std::filesystem::current_path(start_);
  }
  static CommandResult Run(const std::string& line) { return RunCommandLine(line); }

  std::filesystem::path start_, dir_;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class T>
T At(const std::vector<unsigned char>& b, size_t offset) {
  T v{};
  if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// An FMT1 file as its layout defines it: label at 0 (80 bytes), float start
// time at 80, float dt at 84, int N at 88, int type at 92, 12 N bytes of
// positions from 96, then frames of N float32 values.
struct Fmt1 {
  bool ok = false;
  size_t bytes = 0;
  std::string label;       // the 80 label bytes
  float start = 0, dt = 0;
  int32_t n = 0, type = 0;
  std::vector<float> xyz;  // 3 N
  std::vector<std::vector<float>> frames;
  size_t trailing = 0;     // bytes of a partial last frame
};

inline Fmt1 ReadFmt1(const std::string& path) {
  Fmt1 f;
  std::vector<unsigned char> b = ReadBytes(path);
  f.bytes = b.size();
  if (b.size() < 96) return f;
  f.label.assign(reinterpret_cast<const char*>(b.data()), 80);
  f.start = At<float>(b, 80);
  f.dt = At<float>(b, 84);
  f.n = At<int32_t>(b, 88);
  f.type = At<int32_t>(b, 92);
  size_t header = 96 + 12 * static_cast<size_t>(f.n);
  if (f.n < 0 || b.size() < header) return f;
  for (int i = 0; i < 3 * f.n; ++i) f.xyz.push_back(At<float>(b, 96 + 4 * static_cast<size_t>(i)));
  size_t frame = 4 * static_cast<size_t>(f.n);
  size_t offset = header;
  if (frame > 0) {
    for (; offset + frame <= b.size(); offset += frame) {
      std::vector<float> values;
      for (int i = 0; i < f.n; ++i) values.push_back(At<float>(b, offset + 4 * static_cast<size_t>(i)));
      f.frames.push_back(values);
    }
  }
  f.trailing = b.size() - offset;
  f.ok = true;
  return f;
}

inline size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
  return n;
}
