// SAVE then RESTORE into a new element, for the brute-force, stochastic,
// annealing and conjugate-gradient tables: every field the state file holds
// is first set to a value made from its place (field k, parameter i gives
// k + (i + 1) / 8, exact in binary), so the restored table must hold those
// same values; a few of them are also read back from the bytes at the
// offsets the layouts give (field sizes summed by hand), and the longest
// label (80 characters) survives.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "paramsearch/param/param.h"
#include "paramsearch/param/param_struct.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/shell.h"

namespace {

// The words are taken by value, so the char pointers handed to ExecuteFunction point into this
// call's own writable copies and are good only until it returns. The array ends in a null pointer
// that the count leaves out: create, type and path give a count of 3 and four entries.
int Cmd(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ExecuteFunction(static_cast<int>(words.size()), argv.data());
}

// A file that cannot be opened gives an empty vector rather than an error, so the tests compare
// the size before they look at the content.
std::vector<char> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value is copied out with memcpy because the records are packed: simplex[1][0] of the
// annealing file starts at byte 629, where a cast double pointer would be misaligned. An offset
// too near the end gives zero, a value none of the checks expect, so it shows as a mismatch.
template <class T>
T At(const std::vector<char>& bytes, size_t offset) {
  T v{};
  if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// The tests need at least 3 parameters, because the byte checks read entry 2 of type,
// search_divisions, search_range and center.
constexpr int kN = 3;

// Dividing by 8.0 keeps the fraction: Value(8, 2) is 8 + 3 / 8 = 8.375. Numbers of neighbouring
// fields stay apart while i is below 8; Value(k, 8) equals Value(k + 1, 0).
double Value(int k, int i) { return k + (i + 1) / 8.0; }

// A label for parameter i: the first one is as long as a label can be.
std::string Label(int i) { return i == 0 ? std::string(80, 'L') : "p " + std::to_string(i) + " label"; }

// Field numbers: fill and check walk the same list.
template <class T>
void FillDoubles(std::vector<double* T::*> fields, T* t) {
  // Each entry points to a member that is itself a double*, so t->*fields[k] gives the table's
  // array and [i] its element. The field number is the place in the list plus 1; reordering a list
  // therefore changes the values that the byte checks name, such as Value(8, 2) for search_range,
  // the eighth brute-force entry.
  for (size_t k = 0; k < fields.size(); ++k)
    for (int i = 0; i < kN; ++i) (t->*fields[k])[i] = Value(static_cast<int>(k) + 1, i);
}

// The expected numbers are worked out again from the places in the list, so this needs the same
// list in the same order that FillDoubles was given. Two arrays exchanged on the way through the
// file would then fail here.
template <class T>
void ExpectDoubles(std::vector<double* T::*> fields, const T* t, const char* what) {
  for (size_t k = 0; k < fields.size(); ++k)
    for (int i = 0; i < kN; ++i)
      EXPECT_EQ((t->*fields[k])[i], Value(static_cast<int>(k) + 1, i)) << what << " field " << k << " [" << i << "]";
}

// The search flags become 1, 0, 1 and the type flags 0, 0, 1, so the two short arrays differ and
// an exchange of them is noticed.
template <class T>
void FillCommon(T* t) {
  for (int i = 0; i < kN; ++i) {
    t->search[i] = static_cast<short>(i != 1);
    t->type[i] = static_cast<short>(i == 2);
    // strncpy writes no terminator when the text fills its limit. The last byte, cleared here and
    // never copied over, ends even the longest label.
    std::memset(t->label[i], 0, PARAM_LABEL_SIZE);
    std::strncpy(t->label[i], Label(i).c_str(), PARAM_LABEL_SIZE - 1);
  }
}

template <class T>
void ExpectCommon(const T* t, const char* what) {
  // These two checks come before the loop so that it does not index arrays that are absent or of
  // another length. A failing ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(t->alloced, 1) << what;
  ASSERT_EQ(t->num_params, kN) << what;
  for (int i = 0; i < kN; ++i) {
    EXPECT_EQ(t->search[i], i != 1) << what << " " << i;
    EXPECT_EQ(t->type[i], i == 2) << what << " " << i;
    // The label is read up to its terminator, so RESTORE must supply one: three of the four
    // layouts give a label 80 bytes, which the longest one fills completely.
    EXPECT_EQ(std::string(t->label[i]), Label(i)) << what << " " << i;
  }
}

// T and type must stand for the same table, because the static_cast checks nothing. TABCREATE has
// to run before the fill helpers, which write straight into the arrays of kN entries.
template <class T>
T* Make(const char* type, const std::string& path) {
  Cmd({"create", type, path});
  Cmd({"call", path, "TABCREATE", std::to_string(kN)});
  return static_cast<T*>(GetElement(path.c_str()));
}

// Saves a into file and restores it into a new element of the same type.
template <class T>
T* RoundTrip(const char* type, const std::string& path, const std::string& file) {
  // One count taken ahead of all three commands catches an error from the SAVE, the create or the
  // RESTORE.
  int errors = ErrorCount();
  Cmd({"call", path, "SAVE", file});
  // The new element gets no TABCREATE, so its parameter count and arrays have to come from RESTORE
  // alone.
  Cmd({"create", type, path + "_back"});
  Cmd({"call", path + "_back", "RESTORE", file});
  EXPECT_EQ(ErrorCount(), errors) << type;
  return static_cast<T*>(GetElement((path + "_back").c_str()));
}

TEST(ParamSaveRestore, BruteForceTableComesBackWhole) {
  EnsureLibrariesLoaded();
  using BF = paramtableBF_type;
  const std::vector<double* BF::*> doubles = {&BF::range, &BF::min, &BF::max, &BF::current,
                                              &BF::best, &BF::orig, &BF::search_rangemod, &BF::search_range};
  BF* a = Make<BF>("paramtableBF", "/rt_bf");
  FillCommon(a);
  FillDoubles(doubles, a);
  for (int i = 0; i < kN; ++i) {
    a->search_divisions[i] = 10 + i;
    a->search_count[i] = 20 + i;
  }
  // No search step runs between the fill and the RESTORE, so these scalars need not form a state
  // that a real search could reach.
  a->iteration_number = 7;
  a->num_params_to_search = 2;
  a->current_match = 0.75;
  a->best_match = 0.625;
  BF* b = RoundTrip<BF>("paramtableBF", "/rt_bf", "rt_bf.state");
  ExpectCommon(b, "BF");
  ExpectDoubles(doubles, b, "BF");
  for (int i = 0; i < kN; ++i) {
    EXPECT_EQ(b->search_divisions[i], 10 + i);
    EXPECT_EQ(b->search_count[i], 20 + i);
  }
  EXPECT_EQ(b->iteration_number, 7);
  EXPECT_EQ(b->num_params_to_search, 2);
  EXPECT_EQ(b->current_match, 0.75);
  EXPECT_EQ(b->best_match, 0.625);
  // iteration, count, searched count, then the arrays of n in record order.
  std::vector<char> f = ReadAll("rt_bf.state");
  // 28 + 156 * 3 is 496 bytes. This is an ASSERT because the label check below builds a string
  // from a raw pointer, without the bounds test that At makes.
  ASSERT_EQ(f.size(), 28u + 156u * kN);
  EXPECT_EQ(At<int>(f, 4), kN);
  // Two bytes for each parameter lie ahead of type, so it starts at 18 and type[2] is at 22.
  EXPECT_EQ(At<short>(f, 12 + 2 * kN + 4), 1);                            // type[2]
  // A label takes 80 bytes, so label[1] starts at 12 + 84 + 80 = 176. Its text is shorter than
  // that, and the string stops at the first zero byte.
  EXPECT_EQ(std::string(f.data() + 12 + 28 * kN + 80), Label(1));         // label[1]
  EXPECT_EQ(At<double>(f, 12 + 116 * kN), 0.75);                          // current_match
  EXPECT_EQ(At<int>(f, 28 + 132 * kN + 8), 12);                           // search_divisions[2]
  // 28 + 444 + 16 is 488, the last 8 of the 496 bytes, so this array closes the file.
  EXPECT_EQ(At<double>(f, 28 + 148 * kN + 16), Value(8, 2));              // search_range[2]
}

TEST(ParamSaveRestore, StochasticTableComesBackWhole) {
  EnsureLibrariesLoaded();
  using SS = paramtableSS_type;
  const std::vector<double* SS::*> doubles = {&SS::range, &SS::min, &SS::max, &SS::current, &SS::best};
  SS* a = Make<SS>("paramtableSS", "/rt_ss");
  FillCommon(a);
  FillDoubles(doubles, a);
  a->iteration_number = 9;
  a->round_number = 4;
  a->best_match = 0.5;
  a->variance = 0.25;
  a->minvariance = 0.125;
  a->maxvariance = 0.875;
  a->addvarscale = 1.5;
  a->multvarscale = 2.5;
  a->contract = 0.9375;
  SS* b = RoundTrip<SS>("paramtableSS", "/rt_ss", "rt_ss.state");
  ExpectCommon(b, "SS");
  ExpectDoubles(doubles, b, "SS");
  EXPECT_EQ(b->iteration_number, 9);
  EXPECT_EQ(b->round_number, 4);
  EXPECT_EQ(b->best_match, 0.5);
  EXPECT_EQ(b->variance, 0.25);
  EXPECT_EQ(b->minvariance, 0.125);
  EXPECT_EQ(b->maxvariance, 0.875);
  EXPECT_EQ(b->addvarscale, 1.5);
  EXPECT_EQ(b->multvarscale, 2.5);
  EXPECT_EQ(b->contract, 0.9375);
  std::vector<char> f = ReadAll("rt_ss.state");
  // The fixed 68 bytes are three ints and seven doubles, 12 + 56; with 3 parameters the file has
  // 440 bytes.
  ASSERT_EQ(f.size(), 68u + 124u * kN);
  // In the brute-force file offset 4 holds the parameter count, so the heads of the two layouts
  // are not interchangeable.
  EXPECT_EQ(At<int>(f, 4), 4);                                       // round_number
  EXPECT_EQ(At<double>(f, 12 + 36 * kN + 8), Value(5, 1));           // best[1]
  // The label starts at 12 + 132 = 144 and fills its 80 bytes, leaving no zero byte. Without the
  // explicit length the string would run on into the next field.
  EXPECT_EQ(std::string(f.data() + 12 + 44 * kN, 80), Label(0));     // label[0], all 80 bytes
  EXPECT_EQ(At<double>(f, 60 + 124 * kN), 0.9375);                   // contract
}

TEST(ParamSaveRestore, AnnealingTableComesBackWhole) {
  EnsureLibrariesLoaded();
  using SA = paramtableSA_type;
  const std::vector<double* SA::*> doubles = {&SA::center, &SA::range, &SA::min, &SA::max, &SA::realcenter,
                                              &SA::realrange, &SA::realmin, &SA::realmax, &SA::best,
                                              &SA::current, &SA::partial_sum, &SA::test_point, &SA::scalemod};
  SA* a = Make<SA>("paramtableSA", "/rt_sa");
  FillCommon(a);
  FillDoubles(doubles, a);
  // The simplex has one more row than there are parameters, hence j <= kN, and one match for each
  // row. Field numbers 50 to 53 and 60 keep clear of the 1 to 13 used by the list.
  for (int j = 0; j <= kN; ++j) {
    for (int i = 0; i < kN; ++i) a->simplex[j][i] = Value(50 + j, i);
    a->simplex_match[j] = Value(60, j);
  }
  a->iteration_number = 11;
  a->iterations_per_temp = 3;
  a->temperature = 1.25;
  a->inittemp = 2.25;
  a->annealing_method = 2;
  a->max_iterations = 500;
  a->annealing_rate = 0.96875;
  a->testtemp = 0.0625;
  a->tolerance = 0.03125;
  a->stop_after = 40;
  a->done = 1;
  a->restart_every = 25;
  a->state = 3;
  a->num_params_to_search = 2;
  a->best_match = 4.5;
  a->best_match_iteration = 6;
  a->new_best_match = 1;
  a->current_match = 5.5;
  a->next_index = 2;
  a->simplex_init_noise = 0.375;
  a->scale = 0.1;  // not exact in 4 bytes: the full value comes from the tail
  SA* b = RoundTrip<SA>("paramtableSA", "/rt_sa", "rt_sa.state");
  ExpectCommon(b, "SA");
  ExpectDoubles(doubles, b, "SA");
  for (int j = 0; j <= kN; ++j) {
    for (int i = 0; i < kN; ++i) EXPECT_EQ(b->simplex[j][i], Value(50 + j, i)) << j << " " << i;
    EXPECT_EQ(b->simplex_match[j], Value(60, j)) << j;
  }
  EXPECT_EQ(b->iteration_number, 11);
  EXPECT_EQ(b->iterations_per_temp, 3);
  EXPECT_EQ(b->temperature, 1.25);
  EXPECT_EQ(b->inittemp, 2.25);
  EXPECT_EQ(b->annealing_method, 2);
  EXPECT_EQ(b->max_iterations, 500);
  EXPECT_EQ(b->annealing_rate, 0.96875);
  EXPECT_EQ(b->testtemp, 0.0625);
  EXPECT_EQ(b->tolerance, 0.03125);
  EXPECT_EQ(b->stop_after, 40);
  EXPECT_EQ(b->done, 1);
  EXPECT_EQ(b->restart_every, 25);
  EXPECT_EQ(b->state, 3);
  EXPECT_EQ(b->num_params_to_search, 2);
  EXPECT_EQ(b->best_match, 4.5);
  EXPECT_EQ(b->best_match_iteration, 6);
  EXPECT_EQ(b->new_best_match, 1);
  EXPECT_EQ(b->current_match, 5.5);
  EXPECT_EQ(b->next_index, 2);
  EXPECT_EQ(b->simplex_init_noise, 0.375);
  EXPECT_EQ(b->scale, 0.1);
  // 76 bytes of scalars, then arrays of n with 81-byte labels, the simplex
  // of n + 1 rows, 4 bytes of scale and the tail.
  std::vector<char> f = ReadAll("rt_sa.state");
  // For n = 3 this is 114 + 615 + 72 = 801, the place where the tail begins; with its 60 bytes the
  // file has 861.
  const size_t n = kN, base = 114 + 205 * n + 8 * n * n;
  ASSERT_EQ(f.size(), base + 60);
  EXPECT_EQ(At<short>(f, 24), 2);                                          // annealing_method
  EXPECT_EQ(At<int>(f, 64), 3);                                            // state
  EXPECT_EQ(At<double>(f, 76 + 4 * n + 16), Value(1, 2));                  // center[2]
  EXPECT_EQ(std::string(f.data() + 76 + 36 * n + 81), Label(1));           // label[1]
  // The rows start at 110 + 495 = 605 and take 24 bytes each, so row 1 is at 629 and holds 51.125.
  EXPECT_EQ(At<double>(f, 110 + 165 * n + 8 * n), Value(51, 0));           // simplex[1][0]
  // scalemod starts at 777 and ends at 801, directly before the tail.
  EXPECT_EQ(At<double>(f, 114 + 197 * n + 8 * n * n + 8), Value(13, 1));   // scalemod[1]
  EXPECT_EQ(std::string(f.data() + base, 4), "SAv2");                      // the tail's mark
  // The part before the tail has no room for the match of the last row, so 60.5 must be found
  // here.
  EXPECT_EQ(At<double>(f, base + 4), Value(60, kN));                       // simplex_match[n]
  EXPECT_EQ(At<double>(f, base + 12), 0.1);                                // scale
}

TEST(ParamSaveRestore, ConjugateGradientTableComesBackWhole) {
  EnsureLibrariesLoaded();
  using CG = paramtableCG_type;
  const std::vector<double* CG::*> doubles = {
      &CG::center, &CG::realcenter, &CG::range, &CG::realrange, &CG::min, &CG::realmin,
      &CG::max, &CG::realmax, &CG::current, &CG::realcurrent, &CG::best, &CG::deriv_h_init,
      &CG::deriv_h_decrease, &CG::deriv_h_min, &CG::deriv, &CG::g, &CG::dir, &CG::linemin_origin};
  CG* a = Make<CG>("paramtableCG", "/rt_cg");
  FillCommon(a);
  FillDoubles(doubles, a);
  // The matrix is 10 by 10 whatever the number of parameters, so these loops do not use kN.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) a->deriv_matrix[r][c] = Value(70 + r, c);
  for (int k = 0; k < 3; ++k) {
    a->linemin_bracket[k] = Value(80, k);
    a->linemin_mbracket[k] = Value(81, k);
  }
  a->iteration_number = 13;
  a->linemin_number = 5;
  a->num_params_to_search = 2;
  a->state = 2;
  a->deriv_method = 1;
  a->orig_param = 0.5;
  a->h = 0.015625;
  a->h_init = 0.03125;
  a->deriv_count = 8;
  a->deriv_state = 3;
  a->deriv_index = 1;
  // This is 2 to the power -12, so the exact comparison after the RESTORE is justified.
  a->tolerance = 0.000244140625;
  a->linemin_state = 2;
  a->linemin_init = 1;
  a->linemin_bracket_state = 1004;
  a->linemin_brent_state = 1008;
  a->linemin_point = 0.875;
  a->linemin_match = 3.25;
  a->prev_linemin_match = 3.75;
  a->linemin_tolerance = 0.0001220703125;
  a->current_match = 6.5;
  a->best_match = 2.75;
  a->new_best_match = 1;
  CG* b = RoundTrip<CG>("paramtableCG", "/rt_cg", "rt_cg.state");
  ExpectCommon(b, "CG");
  ExpectDoubles(doubles, b, "CG");
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_EQ(b->deriv_matrix[r][c], Value(70 + r, c)) << r << " " << c;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(b->linemin_bracket[k], Value(80, k));
    EXPECT_EQ(b->linemin_mbracket[k], Value(81, k));
  }
  EXPECT_EQ(b->iteration_number, 13);
  EXPECT_EQ(b->linemin_number, 5);
  EXPECT_EQ(b->num_params_to_search, 2);
  EXPECT_EQ(b->state, 2);
  EXPECT_EQ(b->deriv_method, 1);
  EXPECT_EQ(b->orig_param, 0.5);
  EXPECT_EQ(b->h, 0.015625);
  EXPECT_EQ(b->h_init, 0.03125);
  EXPECT_EQ(b->deriv_count, 8);
  EXPECT_EQ(b->deriv_state, 3);
  EXPECT_EQ(b->deriv_index, 1);
  EXPECT_EQ(b->tolerance, 0.000244140625);
  EXPECT_EQ(b->linemin_state, 2);
  EXPECT_EQ(b->linemin_init, 1);
  EXPECT_EQ(b->linemin_bracket_state, 1004);
  EXPECT_EQ(b->linemin_brent_state, 1008);
  EXPECT_EQ(b->linemin_point, 0.875);
  EXPECT_EQ(b->linemin_match, 3.25);
  EXPECT_EQ(b->prev_linemin_match, 3.75);
  EXPECT_EQ(b->linemin_tolerance, 0.0001220703125);
  EXPECT_EQ(b->current_match, 6.5);
  EXPECT_EQ(b->best_match, 2.75);
  EXPECT_EQ(b->new_best_match, 1);
  std::vector<char> f = ReadAll("rt_cg.state");
  // 1200 + 228 * 3 is 1884 bytes. Of the 228 for each parameter, 4 are the two flags, 144 the
  // eighteen doubles and 80 the label.
  ASSERT_EQ(f.size(), 1200u + 228u * kN);
  EXPECT_EQ(At<int>(f, 4), 5);                                                // linemin_number
  EXPECT_EQ(std::string(f.data() + 950 + 148 * kN, 80), Label(0));            // label[0], all 80 bytes
  // The labels are the last arrays of n, so the scalars resume at 950 + 684 = 1634.
  EXPECT_EQ(At<double>(f, 950 + 228 * kN), 6.5);                              // current_match
}

}  // namespace
