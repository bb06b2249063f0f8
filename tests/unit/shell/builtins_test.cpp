// The shell's built-in script functions and conversions, each case checked
// against the rule it follows (not against the program's output):
//   round(x) = trunc(x + 0.5): -1.7 -> trunc(-1.2) = -1, -0.5 -> 0, -2.5 -> -2
//   ftoa: "%e" when |float(x)| < 1e-5; float(0.00001) = 9.99999975e-06 < 1e-5
//   strsub -all resumes after the inserted text: aba/a/aa -> aa b aa
//   substring s..e inclusive, nothing when s<0, s>=n, e<-1, e>=n or e<s-1
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fields.h"
#include "kernel/random.h"
#include "shell/builtins.h"
#include "shell/interp.h"
#include "shell/shell.h"

namespace {

// Owns the words and the null-terminated pointer array that a script function takes. The pointers
// lead into the strings of w, so w must not change once v is built, and a copy of the struct would
// still point into the original's strings.
struct Words {
    std::vector<std::string> w;
    std::vector<char*> v;
    explicit Words(std::vector<std::string> words) : w(std::move(words)) {
        for (auto& s : w) v.push_back(s.data());
        v.push_back(nullptr);
    }
    // The closing null pointer is not counted, so this uses w and not v.
    int argc() const { return static_cast<int>(w.size()); }
    char** argv() { return v.data(); }
};

// R is deduced from the function, so one helper serves those returning int, float, char* or
// char**. The first word is the command's own name, as in argv[0]. The words are destroyed on
// return, so a returned pointer must not lead into them.
template <class R>
R call(R (*f)(int, char**), std::vector<std::string> words) {
    Words a(std::move(words));
    return f(a.argc(), a.argv());
}

// The string result as std::string, "<null>" for no string.
std::string str(char* s) {
    // Null is kept apart from an empty string, which the substring cases depend on. Any other
    // result is copied and then freed, so s must not be used afterwards.
    if (!s) return "<null>";
    std::string out = s;
    FreeString(s);
    return out;
}

}  // namespace

TEST(Builtins, AtofAndAtod) {
    // Conversion stops at the first character that does not fit, so the trailing x is ignored;
    // text with no number at its start gives 0.
    EXPECT_EQ(Atof("1e3x"), 1000.0f);
    EXPECT_EQ(Atof("3.5abc"), 3.5f);
    EXPECT_EQ(Atof("abc"), 0.0f);
    EXPECT_EQ(Atof(nullptr), 0.0f);
    EXPECT_EQ(Atof("  -2.25"), -2.25f);
    EXPECT_EQ(Atof("0x10"), 16.0f);
    EXPECT_TRUE(std::isinf(Atof("inf")));
    // The float nearest 0.1 is not the double nearest 0.1, so this equality would fail if the
    // value came back in double precision.
    EXPECT_EQ(Atof("0.1"), 0.1f);  // single precision
    EXPECT_EQ(Atod("0.1"), 0.1);   // double precision
}

TEST(Builtins, ItoaAndFtoa) {
    EXPECT_EQ(str(itoa(-42)), "-42");
    struct {
        double x;
        const char* text;
    } cases[] = {
        {0.00001, "1.000000e-05"}, {0.000015, "0.000015"}, {0.0001, "0.000100"}, {1.5, "1.500000"},
        {0.0, "0.000000e+00"},     {-0.000003, "-3.000000e-06"},
    };
    // Zero is also below the 1e-5 limit, which is why it prints as 0.000000e+00 and not as
    // 0.000000.
    for (auto& c : cases) EXPECT_EQ(str(ftoa(c.x)), c.text) << c.x;
}

TEST(Builtins, RoundTruncMinMax) {
    struct {
        const char* x;
        int round, trunc;
    } cases[] = {{"-1.7", -1, -1}, {"-0.5", 0, 0}, {"2.5", 3, 2}, {"-2.5", -2, -2}, {"0.49", 0, 0}, {"7", 7, 7}};
    // Halves go upwards, not away from zero: 2.5 + 0.5 truncates to 3, while -2.5 + 0.5 truncates
    // to -2. For 0.49 the sum 0.99 still truncates to 0.
    for (auto& c : cases) {
        EXPECT_EQ(call(do_round, {"round", c.x}), c.round) << c.x;
        EXPECT_EQ(call(do_trunc, {"trunc", c.x}), c.trunc) << c.x;
    }
    // Beyond an int's range the conversion saturates instead of being undefined.
    EXPECT_EQ(call(do_trunc, {"trunc", "1e20"}), INT_MAX);
    EXPECT_EQ(call(do_trunc, {"trunc", "nan"}), 0);
    EXPECT_EQ(call(do_min, {"min", "3", "3"}), 3.0f);
    EXPECT_EQ(call(do_max, {"max", "3", "3"}), 3.0f);
    // Text that is not a number counts as 0, which is then the smaller of the two.
    EXPECT_EQ(call(do_min, {"min", "3", "abc"}), 0.0f);
    EXPECT_EQ(call(do_max, {"max", "-1", "-4"}), -1.0f);
    EXPECT_EQ(call(do_pow, {"pow", "2", "10"}), 1024.0f);
    EXPECT_TRUE(std::isinf(call(do_exp, {"exp", "1000"})));
    // NaN compares unequal even to itself, so the result needs isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(call(do_sqrt, {"sqrt", "-1"})));
    EXPECT_EQ(call(do_fabs, {"abs", "-2.5"}), 2.5f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(do_round, {"round"}), 0);  // usage: the zero of "int"
    EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: round number"), std::string::npos);
}

// Without -all only the first match is replaced. An empty search string matches once, at the
// front, even with -all; repeating it would never move forward through the text.
TEST(Builtins, Strsub) {
    struct {
        std::vector<std::string> words;
        const char* result;
    } cases[] = {
        {{"strsub", "aaa", "a", "b"}, "baa"},
        {{"strsub", "aaa", "a", "b", "-all"}, "bbb"},
        {{"strsub", "abc", "x", "y"}, "abc"},
        {{"strsub", "aba", "a", "aa", "-all"}, "aabaa"},
        {{"strsub", "hello world", "o", "", "-all"}, "hell wrld"},
        {{"strsub", "abc", "", "X"}, "Xabc"},
        {{"strsub", "abc", "", "X", "-all"}, "Xabc"},  // must end
    };
    for (auto& c : cases) EXPECT_EQ(str(call(do_replacesubstr, c.words)), c.result) << c.words[1];
}

// For hello n is 5. From 3 to 2 the end is s - 1, which gives an empty string; from 3 to 1 it is
// lower still and gives no string. A missing end means the last character, so 2 alone gives llo.
TEST(Builtins, Substring) {
    struct {
        std::vector<std::string> words;
        const char* result;
    } cases[] = {
        {{"substring", "hello", "1", "3"}, "ell"}, {{"substring", "hello", "2"}, "llo"},
        {{"substring", "hello", "3", "2"}, ""},    {{"substring", "hello", "5"}, "<null>"},
        {{"substring", "", "0"}, "<null>"},        {{"substring", "hello", "-1"}, "<null>"},
        {{"substring", "hello", "3", "1"}, "<null>"}, {{"substring", "hello", "0", "5"}, "<null>"},
        {{"substring", "hello", "0", "4"}, "hello"},
    };
    for (auto& c : cases) EXPECT_EQ(str(call(do_substring, c.words)), c.result) << c.words[2];
    testing::internal::CaptureStderr();
    EXPECT_EQ(str(call(do_substring, {"substring", "hello", "1", "2", "3"})), "<null>");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("usage: substring"), std::string::npos);
}

TEST(Builtins, CharactersAndComparisons) {
    EXPECT_EQ(call(do_findchar, {"findchar", "abc", "c"}), 2);
    EXPECT_EQ(call(do_findchar, {"findchar", "abc", "x"}), -1);
    EXPECT_EQ(call(do_findchar, {"findchar", "abc", "bz"}), 1);  // first character of the word
    // An empty word finds nothing; the terminator at index 3 is not taken as a match.
    EXPECT_EQ(call(do_findchar, {"findchar", "abc", ""}), -1);
    EXPECT_EQ(call(do_countchar, {"countchar", "banana", "a"}), 3);
    EXPECT_EQ(call(do_countchar, {"countchar", "banana", ""}), 0);
    EXPECT_EQ(call(do_strlen, {"strlen", "hello"}), 5);
    EXPECT_EQ(str(call(do_cat, {"strcat", "ab", "cd"})), "abcd");
    EXPECT_EQ(call(do_strcmp, {"strcmp", "a", "a"}), 0);
    EXPECT_LT(call(do_strcmp, {"strcmp", "a", "b"}), 0);
    // The byte 0xe9 is 233 when unsigned and so sorts after a, which is 97; as a signed char it
    // would be -23 and sort before it.
    EXPECT_GT(call(do_strcmp, {"strcmp", "\xe9", "a"}), 0);  // unsigned bytes
    // Only the first 3 characters count here, so the differing fourth is not reached until the
    // limit is 4.
    EXPECT_EQ(call(do_strncmp, {"strncmp", "abcx", "abcy", "3"}), 0);
    EXPECT_LT(call(do_strncmp, {"strncmp", "abcx", "abcy", "4"}), 0);
    EXPECT_EQ(str(call(do_chr, {"chr", "65"})), "A");
}

TEST(Builtins, Arglist) {
    // Blanks and tabs separate words, and single quotes hold a word together and are dropped. The
    // array ends in a null pointer, which the loop below uses to count, and the caller frees it
    // through FreeArgv.
    char** words = call(do_arglist, {"arglist", "a 'b c'\td"});
    ASSERT_NE(words, nullptr);
    int n = 0;
    while (words[n]) n++;
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(words[0], "a");
    EXPECT_STREQ(words[1], "b c");
    EXPECT_STREQ(words[2], "d");
    FreeArgv(n, words);
}

TEST(Builtins, Getarg) {
    // Only the words ahead of the first option are counted, and the number comes back as text. The
    // -arg option counts from 1, so 3 picks c.
    EXPECT_EQ(str(call(do_getarg, {"getarg", "a", "b", "c", "-count"})), "3");
    EXPECT_EQ(str(call(do_getarg, {"getarg", "a", "b", "c", "-arg", "3"})), "c");
    EXPECT_EQ(str(call(do_getarg, {"getarg", "-count"})), "0");
    EXPECT_EQ(str(call(do_getarg, {"getarg", "a", "b", "-arg", "1", "-count"})), "2");  // later counts
    testing::internal::CaptureStdout();
    EXPECT_EQ(str(call(do_getarg, {"getarg", "a", "b", "c", "-arg", "4"})), "<null>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid argument number '4'\n");
    // The usage line goes to stderr and the explanation to stdout, so both streams are captured
    // before the call.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(str(call(do_getarg, {"getarg", "a", "b"})), "<null>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: getarg [arguments] -count -arg #\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tOne of -count or -arg must be given\n");
}

// A format must be one percent sign, optional flags, width and precision, and then f or g, with
// nothing before or after. Conversions such as %d, %s or %n expect another kind of argument than a
// double, and a star would take an extra one.
TEST(Builtins, FloatFormatAcceptsOnlyFloatConversions) {
    for (const char* ok : {"%0.3g", "%12.4f", "%g", "%-+ #0f", "%.10g", "%0.10g"})
        EXPECT_TRUE(ValidFloatFormat(ok)) << ok;
    for (const char* bad : {"%d", "0.3g", "%5.2f%f", "%n", "%s", "%*g", "%.*f", "%10.3lf", "%g%n", "%gx", "%",
                            "%1234567.1f", "%G", ""})
        EXPECT_FALSE(ValidFloatFormat(bad)) << bad;
    // An accepted format goes to the evaluator and the field layer; a refused
    // one changes neither.
    call(do_set_float_format, {"floatformat", "%0.3g"});
    // The format is held in two places with a getter each, so both are checked after the accepted
    // format and again after the refused one.
    EXPECT_STREQ(get_float_format(), "%0.3g");
    EXPECT_STREQ(sim_get_float_format(), "%0.3g");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call(do_set_float_format, {"floatformat", "%n"});
    EXPECT_STREQ(get_float_format(), "%0.3g");
    EXPECT_STREQ(sim_get_float_format(), "%0.3g");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: floatformat format\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\texample : floatformat %0.5g\n\tonly f and g formats are allowed\n");
    // The format outlives the test, so without this call later tests in the same process would
    // print with only three digits.
    call(do_set_float_format, {"floatformat", "%0.10g"});
}

TEST(Builtins, RandFormula) {
    // Equal bounds leave a single possible value. The loop then gives the bounds in reverse, 2 and
    // 1, and still expects every result to lie between them.
    EXPECT_EQ(call(do_Random, {"rand", "1", "1"}), 1.0f);
    for (int i = 0; i < 100; i++) {
        float x = call(do_Random, {"rand", "2", "1"});
        EXPECT_GE(x, 1.0f);
        EXPECT_LE(x, 2.0f);
    }
}

// Seeding makes the draws repeatable. Over 100000 draws the mean has a standard error of about
// 0.003 and the variance one of about 0.0045, so the tolerance of 0.01 is wider than either.
TEST(Builtins, GaussianMomentsOverManyDraws) {
    SetRNGType(0);
    Q_SEEDRNG(2024);
    const int n = 100000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; i++) {
        double g = call(do_Gaussian, {"gaussian", "0", "1"});
        sum += g;
        sum2 += g * g;
    }
    double mean = sum / n;
    // The variance is the mean of the squares minus the square of the mean.
    double var = sum2 / n - mean * mean;
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(var, 1.0, 0.01);
}

TEST(Builtins, GaussianKeepsSecondDeviateForSameParameters) {
    SetRNGType(0);
    // Same parameters twice: the second call draws nothing, so the uniform
    // that follows is the one that follows a single call. A first call with
    // other parameters clears any deviate kept by earlier tests.
    rangauss(123.0f, 1.0f);
    Q_SEEDRNG(7);
    float a = rangauss(0.0f, 1.0f);
    float next_after_one = Q_RNG();
    // The call for a above left its second deviate behind, which the next call with the same
    // parameters would return. This call drops it, and it must precede the seeding because it
    // draws numbers itself.
    rangauss(123.0f, 1.0f);
    Q_SEEDRNG(7);
    EXPECT_EQ(rangauss(0.0f, 1.0f), a);
    float b = rangauss(0.0f, 1.0f);
    // Had b drawn new uniforms, the generator would have moved on and this value would differ.
    EXPECT_EQ(Q_RNG(), next_after_one);
    EXPECT_NE(a, b);
    // Other parameters draw anew and drop the kept deviate.
    rangauss(123.0f, 1.0f);
    Q_SEEDRNG(7);
    rangauss(0.0f, 1.0f);
    rangauss(5.0f, 1.0f);
    // The call with mean 5 drew again, so the generator is past the point it reaches after a
    // single call.
    EXPECT_NE(Q_RNG(), next_after_one);
    EXPECT_TRUE(std::isnan(rangauss(1.0f, -1.0f)));  // negative variance
}
