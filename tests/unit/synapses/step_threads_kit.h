// What the tests of spikes on the step threads share: commands run by
// their words, and a fixture that starts the libraries and puts the count
// of step threads back as it found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/step_threads.h"
#include "tests/unit/library_loaded.h"

inline void Run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ExecuteCommand(static_cast<int>(words.size()), argv.data());
}

class StepThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureLibrariesLoaded();
    before = StepThreads();
  }
  void TearDown() override { SetStepThreads(before); }
  int before = 1;
};
