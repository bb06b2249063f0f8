// The genetic-algorithm table's state file: its length and layout read back
// by an independent reader that knows only the byte layout (int 4, short 2,
// double 8, 64-bit words, no padding), its round trip into a new element,
// the refusal of cut or corrupt files, and copies that own their arrays.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstdint>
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

// Builds paramtableGA elements through shell commands, saves them and checks the bytes, the
// restored element and the copied one. MakeTable brings a table to a reproducible state with its
// arrays filled, and ExpectSameState compares two tables field by field with exact equality. The
// layout test computes each offset from the counts N and n, separately from the code that writes
// the file. The element tree is not cleared between tests, so each uses its own paths, and
// EnsureLibrariesLoaded must run before MakeTable.
int Cmd(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteFunction(static_cast<int>(words.size()), argv.data());
}

// N is the number of tables and n the number of parameters in each. Returns null if the element
// could not be made, so callers check before use.
paramtableGA_type* MakeTable(const std::string& path, int N, int n) {
  Cmd({"create", "paramtableGA", path});
  Cmd({"call", path, "TABCREATE", std::to_string(N), std::to_string(n)});
  auto* t = static_cast<paramtableGA_type*>(GetElement(path.c_str()));
  if (!t) return nullptr;
  // Types alternate between 0 with range 2.5 and 1 with range 3, and centres rise from 1.5.
  // Parameter 1 thus has type 1, centre 2.5 and range 3, which the layout test looks up in the
  // file.
  for (int i = 0; i < n; ++i)
    Cmd({"initparamGA", path, std::to_string(i), std::to_string(i % 2), i % 2 ? "3" : "2.5",
         std::to_string(1.5 + i), "label " + std::to_string(i) + " with blanks"});
  // A fixed seed set before INITSEARCH makes the random start the same on each run.
  Q_SEEDRNG(7);
  Cmd({"call", path, "INITSEARCH"});
  for (int k = 0; k < N; ++k) t->fitness[k] = 1.0 + k * 0.25;
  // FITSTATS works on the fitness array, so it comes after each filling and before UPDATE_PARAMS.
  Cmd({"call", path, "FITSTATS"});
  Cmd({"call", path, "UPDATE_PARAMS"});
  // The values repeat as 2, 3, 4, so with more than three tables some have equal fitness.
  for (int k = 0; k < N; ++k) t->fitness[k] = 2.0 + (k % 3);
  Cmd({"call", path, "FITSTATS"});
  // Set by hand to a value that is easy to recognise; the layout test expects it in the first four
  // bytes of the file.
  t->generation = 17;
  return t;
}

std::vector<unsigned char> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class T>
T At(const std::vector<unsigned char>& b, size_t offset) {
  T v;
  // The packed layout leaves many doubles unaligned, so the bytes are copied. There is no range
  // check: the caller must know that offset + sizeof v lies within b.
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// Every field but filename, compared between two tables.
void ExpectSameState(const paramtableGA_type* a, const paramtableGA_type* b) {
  // Equal counts are required before anything else, because the loops below index both tables with
  // the counts of a.
  ASSERT_EQ(a->num_tables, b->num_tables);
  ASSERT_EQ(a->num_params, b->num_params);
  int N = a->num_tables, n = a->num_params;
  EXPECT_EQ(a->generation, b->generation);
  EXPECT_EQ(a->num_params_to_search, b->num_params_to_search);
  EXPECT_EQ(a->param_size, b->param_size);
  EXPECT_EQ(a->bits_per_parameter, b->bits_per_parameter);
  EXPECT_EQ(a->max_parameter, b->max_parameter);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(a->search[i], b->search[i]);
    EXPECT_EQ(a->type[i], b->type[i]);
    EXPECT_EQ(a->center[i], b->center[i]);
    EXPECT_EQ(a->range[i], b->range[i]);
    EXPECT_EQ(a->best[i], b->best[i]);
    // Compares the full label size, so bytes after the terminating zero have to agree too.
    EXPECT_EQ(0, std::memcmp(a->label[i], b->label[i], PARAM_LABEL_SIZE));
  }
  EXPECT_EQ(a->best_match, b->best_match);
  for (int r = 0; r < N; ++r)
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(a->param[r][j], b->param[r][j]);
      EXPECT_EQ(a->temp[r][j], b->temp[r][j]);
    }
  for (int r = 0; r < N; ++r) {
    EXPECT_EQ(a->fitness[r], b->fitness[r]);
    EXPECT_EQ(a->tempfitness[r], b->tempfitness[r]);
    EXPECT_EQ(a->fitrank[r], b->fitrank[r]);
    EXPECT_EQ(a->normfitness[r], b->normfitness[r]);
    EXPECT_EQ(a->cumulfitness[r], b->cumulfitness[r]);
    EXPECT_EQ(a->selectindex[r], b->selectindex[r]);
  }
  EXPECT_EQ(a->min_fitness, b->min_fitness);
  EXPECT_EQ(a->max_fitness, b->max_fitness);
  EXPECT_EQ(a->avg_fitness, b->avg_fitness);
  EXPECT_EQ(a->stdev_fitness, b->stdev_fitness);
  EXPECT_EQ(a->min_fitness_index, b->min_fitness_index);
  EXPECT_EQ(a->max_fitness_index, b->max_fitness_index);
  EXPECT_EQ(a->preserve, b->preserve);
  EXPECT_EQ(a->crossover_type, b->crossover_type);
  EXPECT_EQ(a->crossover_probability, b->crossover_probability);
  EXPECT_EQ(a->crossover_number, b->crossover_number);
  EXPECT_EQ(a->crossover_break_param, b->crossover_break_param);
  EXPECT_EQ(a->mutation_probability, b->mutation_probability);
  EXPECT_EQ(a->use_gray_code, b->use_gray_code);
  EXPECT_EQ(a->do_restart, b->do_restart);
  EXPECT_EQ(a->restart_after, b->restart_after);
  EXPECT_EQ(a->restart_count, b->restart_count);
  EXPECT_EQ(a->old_fitness, b->old_fitness);
  EXPECT_EQ(a->restart_thresh, b->restart_thresh);
}

TEST(ParamtableGAState, FileLayoutFieldByField) {
  EnsureLibrariesLoaded();
  paramtableGA_type* t = MakeTable("/ga_layout", 10, 3);
  ASSERT_NE(t, nullptr);
  // 0.125 has an exact binary form, and the field is the last in the file, so it also confirms
  // where the file ends.
  t->restart_thresh = 0.125;
  ASSERT_EQ(Cmd({"call", "/ga_layout", "SAVE", "layout.state"}), 0);  // call gives no result
  std::vector<unsigned char> b = ReadAll("layout.state");
  // 132 + 109 n + 40 N + 16 N n for N = 10, n = 3.
  ASSERT_EQ(b.size(), 1339u);
  const size_t n = 3, N = 10;
  EXPECT_EQ(At<int32_t>(b, 0), 17);
  EXPECT_EQ(At<int32_t>(b, 4), 10);
  EXPECT_EQ(At<int32_t>(b, 8), 3);
  EXPECT_EQ(At<int16_t>(b, 16), 4);
  EXPECT_EQ(At<int16_t>(b, 18), 32);
  // The largest value of a parameter of 4 bytes or 32 bits, 2^32 - 1, stored in a 64-bit word.
  EXPECT_EQ(At<uint64_t>(b, 20), 4294967295ull);
  // With n = 3 the centres start at 40, so parameter 1 has its centre at 48 and its range at 72.
  size_t centre = 28 + 4 * n;
  EXPECT_EQ(At<double>(b, centre + 8), 2.5);           // centre of parameter 1
  EXPECT_EQ(At<double>(b, centre + 8 * n + 8), 3.0);   // range of parameter 1
  // Three doubles per parameter and one single double lie between, which puts the labels at 40 +
  // 72 + 8 = 120. Each label takes 81 bytes.
  size_t labels = centre + 24 * n + 8;
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + labels + 81 * 2), "label 2 with blanks");
  size_t rows = labels + 81 * n;
  // Parameters are stored row by row: row 4, column 1 is word 13, at 363 + 104 = 467.
  EXPECT_EQ(At<uint64_t>(b, rows + 8 * (n * 4 + 1)), t->param[4][1]);
  // The last 56 bytes start at 1283. The probability follows a 4-byte and a 2-byte field, at 1289,
  // and the final double fills 1331 to 1338.
  size_t tail = b.size() - 56;
  EXPECT_EQ(At<int32_t>(b, tail), 1);                    // preserve
  EXPECT_EQ(At<double>(b, tail + 4 + 2), 0.5);           // crossover_probability
  EXPECT_EQ(At<double>(b, tail + 48), 0.125);            // restart_thresh
  // Two blocks of N * n 64-bit words, param and temp, come before the fitness values: 363 + 480 =
  // 843.
  size_t fitness = rows + 16 * N * n;
  EXPECT_EQ(At<double>(b, fitness + 8 * 9), t->fitness[9]);
}

TEST(ParamtableGAState, RestoreIntoNewElementAndRefuseBadFiles) {
  EnsureLibrariesLoaded();
  paramtableGA_type* t = MakeTable("/ga_src", 6, 4);
  ASSERT_NE(t, nullptr);
  Cmd({"call", "/ga_src", "SAVE", "round.state"});
  Cmd({"create", "paramtableGA", "/ga_dst"});
  Cmd({"call", "/ga_dst", "RESTORE", "round.state"});
  auto* d = static_cast<paramtableGA_type*>(GetElement("/ga_dst"));
  // The arrays exist only in an allocated table, so this is required before they are compared.
  ASSERT_EQ(d->alloced, 1);
  ExpectSameState(t, d);

  // Cut, lengthened and count-corrupted copies are refused and leave /ga_dst as it was.
  std::vector<unsigned char> good = ReadAll("round.state");
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> cut(good.begin(), good.end() - 3);
  std::vector<unsigned char> longer = good;
  longer.push_back(0);
  std::vector<unsigned char> huge = good;
  int32_t big = 0x7fffffff;
  // Overwrites num_tables. With a count of 2^31 - 1 the length formula goes far beyond 32 bits and
  // cannot match the file.
  std::memcpy(huge.data() + 4, &big, 4);
  std::vector<unsigned char> badsize = good;
  int16_t three = 3;
  // Overwrites param_size, which is 4 in the good file; the length stays right, so only a check of
  // the value itself can refuse this one.
  std::memcpy(badsize.data() + 16, &three, 2);
  std::vector<unsigned char> empty;
  for (const Case& c : std::vector<Case>{{"cut", cut}, {"longer", longer}, {"huge", huge},
                                         {"badsize", badsize}, {"empty", empty}}) {
    std::string file = std::string(c.name) + ".state";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    int errors = ErrorCount();
    Cmd({"call", "/ga_dst", "RESTORE", file});
    EXPECT_GT(ErrorCount(), errors) << c.name;
    // t has not changed since the save, so it serves as the record of what d held before the
    // refused file.
    ExpectSameState(t, d);
  }
}

TEST(ParamtableGAState, CopiesOwnTheirArrays) {
  EnsureLibrariesLoaded();
  paramtableGA_type* t = MakeTable("/ga_orig", 5, 2);
  ASSERT_NE(t, nullptr);
  Cmd({"copy", "/ga_orig", "/ga_copy"});
  auto* c = static_cast<paramtableGA_type*>(GetElement("/ga_copy"));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->alloced, 1);
  EXPECT_NE(c->param, t->param);
  EXPECT_NE(c->label[0], t->label[0]);
  ExpectSameState(t, c);
  // The original has 2.0 here from MakeTable, so 99 would appear in it only if both shared one
  // array.
  c->fitness[0] = 99.0;
  EXPECT_NE(t->fitness[0], 99.0);
  // The copy goes first this time; the original's label must still be readable afterwards.
  Cmd({"delete", "/ga_copy"});
  EXPECT_STREQ(t->label[1], "label 1 with blanks");
}

}  // namespace
