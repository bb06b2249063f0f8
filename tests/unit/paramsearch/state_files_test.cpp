// State files of the stochastic, brute-force and annealing tables: their
// lengths from the byte layout (68 + 124 n, 28 + 156 n, and for annealing
// 114 + 205 n + 8 n^2 plus a 60-byte tail that holds what the older layout
// lost), a restore into a new element that continues identically, the older
// annealing layout still read, and cut or lengthened files refused with the
// element left as it was; files that cannot be opened or read, or stop
// inside the head, refused by every type in its own words.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/random.h"
#include "kernel/startup.h"
#include "paramsearch/param/param.h"
#include "paramsearch/param/param_struct.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"

namespace {

int Cmd(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteFunction(static_cast<int>(words.size()), argv.data());
}

std::vector<char> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& file, const std::vector<char>& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double F(double x, double y) { return (x - 3) * (x - 3) + 10 * (y + 1) * (y + 1); }

// Steps an annealing table k times on F.
void StepSA(const std::string& path, int k) {
  for (int i = 0; i < k; ++i) {
    auto* t = static_cast<paramtableSA_type*>(GetElement(path.c_str()));
    Cmd({"call", path, "EVALUATE", std::to_string(F(t->current[0], t->current[1]))});
    Cmd({"call", path, "UPDATE_PARAMS"});
  }
}

TEST(ParamStateFiles, LengthsFollowTheLayouts) {
  EnsureLibrariesLoaded();
  struct Case {
    const char* type;
    int n;
    size_t bytes;
  };
  for (const Case& c : {Case{"paramtableSS", 0, 68}, Case{"paramtableSS", 3, 68 + 124 * 3},
                        Case{"paramtableBF", 0, 28}, Case{"paramtableBF", 2, 28 + 156 * 2},
                        Case{"paramtableSA", 2, 556 + 60}, Case{"paramtableSA", 3, 114 + 205 * 3 + 72 + 60}}) {
    std::string path = std::string("/len_") + c.type + std::to_string(c.n);
    Cmd({"create", c.type, path});
    Cmd({"call", path, "TABCREATE", std::to_string(c.n)});
    Cmd({"call", path, "SAVE", "len.state"});
    EXPECT_EQ(ReadAll("len.state").size(), c.bytes) << c.type << " " << c.n;
  }
}

TEST(ParamStateFiles, AnnealingRestoredMidStepContinuesIdentically) {
  EnsureLibrariesLoaded();
  Q_SEEDRNG(11);
  Cmd({"create", "paramtableSA", "/sa_a"});
  Cmd({"call", "/sa_a", "TABCREATE", "2"});
  Cmd({"initparamSA", "/sa_a", "0", "0", "10", "0", "1", "x"});
  Cmd({"initparamSA", "/sa_a", "1", "1", "10", "1", "2", "y"});
  Cmd({"setfield", "/sa_a", "inittemp", "0.5", "annealing_method", "2", "annealing_rate", "0.95"});
  Cmd({"call", "/sa_a", "INITSEARCH"});
  StepSA("/sa_a", 7);  // past the initial points, inside a step
  Cmd({"call", "/sa_a", "SAVE", "sa.state"});
  Cmd({"create", "paramtableSA", "/sa_b"});
  Cmd({"call", "/sa_b", "RESTORE", "sa.state"});
  auto* a = static_cast<paramtableSA_type*>(GetElement("/sa_a"));
  auto* b = static_cast<paramtableSA_type*>(GetElement("/sa_b"));
  ASSERT_EQ(b->alloced, 1);
  EXPECT_EQ(b->scale, a->scale);
  EXPECT_EQ(b->simplex_match[2], a->simplex_match[2]);
  for (int k = 0; k < 12; ++k) {
    Q_SEEDRNG(100 + k);
    StepSA("/sa_a", 1);
    Q_SEEDRNG(100 + k);
    StepSA("/sa_b", 1);
    ASSERT_EQ(a->state, b->state) << k;
    ASSERT_EQ(a->current[0], b->current[0]) << k;
    ASSERT_EQ(a->current[1], b->current[1]) << k;
    ASSERT_EQ(a->temperature, b->temperature) << k;
  }

  // The older layout (no tail) still restores; cut and lengthened files do not.
  std::vector<char> full = ReadAll("sa.state");
  ASSERT_EQ(full.size(), 616u);
  WriteAll("old.state", std::vector<char>(full.begin(), full.begin() + 556));
  Cmd({"create", "paramtableSA", "/sa_old"});
  Cmd({"call", "/sa_old", "RESTORE", "old.state"});
  auto* o = static_cast<paramtableSA_type*>(GetElement("/sa_old"));
  ASSERT_EQ(o->alloced, 1);
  EXPECT_EQ(o->simplex_match[2], 0.0);  // the older layout lacks the last match
  EXPECT_EQ(o->num_params_to_search, 2);
  for (size_t cut : {size_t{3}, size_t{555}, size_t{557}, size_t{617}}) {
    std::vector<char> bad = full;
    bad.resize(cut, 0);
    WriteAll("bad.state", bad);
    int errors = ErrorCount();
    double before = b->current[0];
    Cmd({"call", "/sa_b", "RESTORE", "bad.state"});
    EXPECT_GT(ErrorCount(), errors) << cut;
    EXPECT_EQ(b->current[0], before);
    EXPECT_EQ(b->alloced, 1);
  }
}

TEST(ParamStateFiles, CutFilesOfEveryTypeAreRefused) {
  EnsureLibrariesLoaded();
  for (const char* type : {"paramtableSS", "paramtableBF"}) {
    std::string path = std::string("/cut_") + type;
    Cmd({"create", type, path});
    Cmd({"call", path, "TABCREATE", "3"});
    Cmd({"call", path, "SAVE", "cut.state"});
    std::vector<char> full = ReadAll("cut.state");
    std::vector<char> cut(full.begin(), full.end() - 1);
    WriteAll("cut1.state", cut);
    int errors = ErrorCount();
    Cmd({"call", path, "RESTORE", "cut1.state"});
    EXPECT_GT(ErrorCount(), errors) << type;
    Cmd({"call", path, "RESTORE", "cut.state"});
    EXPECT_EQ(ErrorCount(), errors + 1) << type;
  }
}

// A RESTORE from a file that is absent, cannot be read (a folder) or ends
// inside the head: one error in the table's words, the element untouched.
// In unreadable and headless, "@" stands for the file's name.
template <class T>
void ExpectRestoresRefused(const char* type, std::vector<std::string> counts, const std::string& unreadable,
                           const std::string& headless) {
  ResetErrors();  // four refusals a type, past the error limit otherwise
  std::string path = std::string("/refuse_") + type;
  Cmd({"create", type, path});
  counts.insert(counts.begin(), {"call", path, "TABCREATE"});
  Cmd(counts);
  auto* t = static_cast<T*>(GetElement(path.c_str()));
  ASSERT_TRUE(t && t->alloced) << type;
  t->range[1] = 7.25;
  double* range = t->range;
  auto named = [](std::string text, const std::string& file) {
    size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, file);
  };
  struct Refusal {
    std::string file, message;
  };
  const std::string prefix = std::string(type) + ": RESTORE: ";
  for (const Refusal& r : {Refusal{"absent.state", "file cannot be opened for RESTORE action!"},
                           Refusal{"folder.state", unreadable}, Refusal{"empty.state", headless},
                           Refusal{"three.state", headless}}) {
    std::string message = prefix + named(r.message, r.file);
    int errors = ErrorCount();
    testing::internal::CaptureStdout();
    Cmd({"call", path, "RESTORE", r.file});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ErrorCount(), errors + 1) << type << " " << r.file;
    EXPECT_NE(out.find(message), std::string::npos) << type << " " << r.file << ": " << out;
    EXPECT_EQ(t->num_params, 3) << type << " " << r.file;
    EXPECT_EQ(t->alloced, 1) << type << " " << r.file;
    EXPECT_EQ(t->range, range) << type << " " << r.file;
    EXPECT_EQ(t->range[1], 7.25) << type << " " << r.file;
  }
}

TEST(ParamStateFiles, UnreadableFilesAreRefusedByEveryType) {
  EnsureLibrariesLoaded();
  std::filesystem::create_directory("folder.state");
  WriteAll("empty.state", {});
  WriteAll("three.state", {1, 0, 0});
  const std::string common = "could not read a state file from @!";
  ExpectRestoresRefused<paramtableBF_type>("paramtableBF", {"3"}, common, common);
  ExpectRestoresRefused<paramtableSS_type>("paramtableSS", {"3"}, common, common);
  ExpectRestoresRefused<paramtableSA_type>("paramtableSA", {"3"}, common, common);
  ExpectRestoresRefused<paramtableCG_type>("paramtableCG", {"3"}, common, common);
  ExpectRestoresRefused<paramtableGA_type>("paramtableGA", {"4", "3"}, "error reading from file!",
                                           "file is too short for a state file!");
}

}  // namespace
