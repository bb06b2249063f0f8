// The shared random numbers. Expected ran1 values were computed with a
// separate throwaway Python transcription of the generator's recurrences
// (three LCGs M1=259200/A1=7141/C1=54773, M2=134456/A2=8121/C2=28411,
// M3=243000/A3=4561/C3=51349, a 97-entry shuffle table whose entries are
// (ix1 + ix2/M2)/M1 in double, stored as float):
//   fresh:            0.274272025 0.569060862 0.325302929 0.0560889207
//   ran1(-12345), then 0.543069661 0.511007845 0.437955052
//   reseed from n=0,  then 0.569060862 0.325302929 0.0560889207
//   reseed from n=7 (seed -7), then 0.156249568 0.30188781 0.828834593
//   ran1(-46169), then draw 45 is exactly 1.0f (draw 44: 0.362299025)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/random.h"

namespace {

std::vector<float> draws(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; i++) v.push_back(Q_RNG());
    return v;
}

int run(int (*f)(int, char**), std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return f(static_cast<int>(words.size()), argv.data());
}

void run_void(void (*f)(int, char**), std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    f(static_cast<int>(words.size()), argv.data());
}

}  // namespace

TEST(Random, SeededRan1SequenceReproduces) {
    SetRNGType(0);
    ran1(-12345);
    EXPECT_NEAR(Q_RNG(), 0.5430697, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.5110078, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.4379551, 1e-7);
    // randseed's reseeding call consumes one draw, as ran1(-seed) does.
    EXPECT_EQ(run(do_srandom, {"randseed", "12345"}), 12345);
    EXPECT_NEAR(Q_RNG(), 0.5430697, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.5110078, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.4379551, 1e-7);
}

TEST(Random, EverySeedReseeds) {
    SetRNGType(0);
    draws(10);
    Q_SEEDRNG(0);  // restarts the unseeded sequence (its first draw consumed)
    EXPECT_NEAR(Q_RNG(), 0.5690609, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.3253029, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.0560889, 1e-7);

    EXPECT_EQ(run(do_srandom, {"randseed", "-7"}), -7);
    EXPECT_NEAR(Q_RNG(), 0.1562496, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.3018878, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.8288346, 1e-7);
    Q_SEEDRNG(-7);
    std::vector<float> a = draws(5);
    Q_SEEDRNG(-7);
    EXPECT_EQ(a, draws(5));
}

TEST(Random, LargeNegativeSeedStaysInRange) {
    SetRNGType(0);
    // A seed below -C1 would make the first LCG state negative and with it
    // the whole shuffle table.
    Q_SEEDRNG(-100000);
    for (float u : draws(2000)) {
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(Random, QRngNeverReturnsOne) {
    SetRNGType(0);
    ran1(-46169);
    for (int i = 0; i < 44; i++) Q_RNG();
    float u = Q_RNG();  // ran1 itself gives exactly 1.0f here
    EXPECT_LT(u, 1.0f);
    EXPECT_GT(u, 0.9999999f);
    ran1(-46169);
    for (int i = 0; i < 44; i++) ran1(0);
    EXPECT_EQ(ran1(0), 1.0f);
}

TEST(Random, SetrandSwitchesKeepingPositions) {
    Q_SEEDRNG(99);
    SetRNGType(0);
    std::vector<float> nr = draws(4);
    Q_SEEDRNG(99);
    draws(2);
    testing::internal::CaptureStdout();
    run_void(do_setRNG, {"setrand", "-sprng"});
    EXPECT_EQ(GetRNGType(), 1);
    std::vector<float> lf = draws(3);
    run_void(do_setRNG, {"setrand", "-nr"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Using SPRNG random number generator\n"
              "Using Numerical Recipes random number generator\n");
    EXPECT_EQ(Q_RNG(), nr[2]);
    EXPECT_EQ(Q_RNG(), nr[3]);
    for (float u : lf) {
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
    // Both options: the later one counts.
    testing::internal::CaptureStdout();
    run_void(do_setRNG, {"setrand", "-nr", "-sprng"});
    EXPECT_EQ(GetRNGType(), 1);
    run_void(do_setRNG, {"setrand", "-bogus"});
    EXPECT_EQ(GetRNGType(), 1);
    testing::internal::GetCapturedStdout();
    SetRNGType(0);
}

TEST(Random, RandseedWords) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(do_srandom, {"randseed", "abc"}), 0);  // no digits: seed 0
    EXPECT_EQ(run(do_srandom, {"randseed", "-x"}), 0);   // bad option
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("usage: randseed [seed]"), std::string::npos);
    EXPECT_EQ(run(do_srandom, {"randseed", "4294967297"}), 1);  // kept to 32 bits
}

TEST(Random, LaggedFibonacciReseedWarnsOnlyForAnotherSeed) {
    Q_SEEDRNG(5);
    testing::internal::CaptureStderr();
    Q_SEEDRNG(5);
    std::string same = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    Q_SEEDRNG(6);
    std::string other = testing::internal::GetCapturedStderr();
    // The first initialisation in the process fixes the global seed; a
    // seed equal to it is silent, any other warns.
    if (same.empty())
        EXPECT_EQ(other,
                  "WARNING from init_rng: changing global seed value! Independence of streams is not guaranteed\n");
    else
        EXPECT_NE(same.find("changing global seed value!"), std::string::npos);
}

TEST(Random, LaggedFibonacciDeterministicAndPackable) {
    testing::internal::CaptureStderr();
    LFGenerator* a = init_rng(0, 1, 777, 1);  // l = 17, k = 5
    LFGenerator* b = init_rng(0, 1, 777, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(get_llag_rng(a), 17);
    EXPECT_EQ(get_klag_rng(a), 5);
    EXPECT_EQ(get_seed_rng(a), 777);
    for (int i = 0; i < 1000; i++) {
        double x = get_rn_dbl(a);
        ASSERT_EQ(x, get_rn_dbl(b));
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    char* buf = nullptr;
    int len = pack_rng(a, &buf);
    // tag with its zero, 5 header words, 16 + 17 + 17 words, head position
    EXPECT_EQ(len, 38 + 4 * (5 + 16 + 17 + 17 + 1));
    LFGenerator* c = unpack_rng(buf, len);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 100; i++) ASSERT_EQ(get_rn_int(a), get_rn_int(c));
    // A cut record and a foreign tag are refused, not read past their end.
    EXPECT_EQ(unpack_rng(buf, len - 4), nullptr);
    buf[0] = 'X';
    EXPECT_EQ(unpack_rng(buf, len), nullptr);
    delete[] buf;
    EXPECT_EQ(init_rng(1, 1, 777, 0), nullptr);  // stream out of range
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR from init_rng: gennum out of range. "), std::string::npos);
    EXPECT_NE(err.find("ERROR: Unpacked parameters are not acceptable."), std::string::npos);
    EXPECT_NE(err.find("ERROR: Unpacked ' X0Additive Lagged Fibona '"), std::string::npos);
    free_rng(a);
    free_rng(b);
    free_rng(c);
}

// Values from a separate Python transcription of the lagged-Fibonacci
// generator's seeding (shift-register fill, odd entry, 4*l warm-up draws)
// and its two-step draw: seed 777 on row 1 (l = 17, k = 5) gives the
// integers 1876685137 1340731085 2069402415, then the doubles
// 0.015602555414136819 0.55006371859400238; seed 0 on row 0 (l = 1279,
// k = 861) gives 0.014266541752498495 first.
TEST(Random, LaggedFibonacciValues) {
    testing::internal::CaptureStderr();
    LFGenerator* g = init_rng(0, 1, 777, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(get_rn_int(g), 1876685137);
    EXPECT_EQ(get_rn_int(g), 1340731085);
    EXPECT_EQ(get_rn_int(g), 2069402415);
    EXPECT_DOUBLE_EQ(get_rn_dbl(g), 0.015602555414136819);
    EXPECT_DOUBLE_EQ(get_rn_dbl(g), 0.55006371859400238);
    free_rng(g);
    g = init_rng(0, 1, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(get_rn_dbl(g), 0.014266541752498495);
    free_rng(g);
    testing::internal::GetCapturedStderr();
}

TEST(Random, SolverStreamReproducesAndLeavesTheScriptSequenceAlone) {
    SetRNGType(0);
    Q_SEEDRNG(12345);
    std::vector<double> first;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; i++) first.push_back(SolverRNG());
    // Made outside the generators' global checks: no seed warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The script-level sequence after randseed 12345 is as without it.
    EXPECT_NEAR(Q_RNG(), 0.5430697, 1e-7);
    EXPECT_NEAR(Q_RNG(), 0.5110078, 1e-7);
    Q_SEEDRNG(12345);
    double lf = get_rn_dbl_simple();  // stream 0, the default generator
    for (size_t i = 0; i < first.size(); i++) ASSERT_EQ(SolverRNG(), first[i]) << i;
    EXPECT_NE(lf, first[0]);
    // Uniform on (0, 1), small values included: of 2e5 draws, 200 are
    // expected below 1e-3 (standard deviation 14).
    int small = 0;
    for (int i = 0; i < 200000; i++) {
        double u = SolverRNG();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        small += u < 1e-3;
    }
    EXPECT_NEAR(small, 200, 70);
}
