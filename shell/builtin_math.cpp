// Numeric script functions and the shared Gaussian deviate. Values are
// single precision as the commands declare "float"; the dispatcher widens
// them to double.
#include <climits>
#include <cmath>

#include "kernel/random.h"
#include "shell/builtins.h"
#include "sys/getopt.h"

namespace {

// Gaussian state shared by every caller of rangauss.
struct GaussState {
    // Nonzero while deviate holds a value not yet handed out. That value already includes the
    // stored mean and variance, so it fits only a request with exactly the same pair.
    int saved = 0;
    float deviate = 0.0f;
    float mean = 0.0f;
    float variance = 0.0f;
};
GaussState gauss;

// float -> int truncating toward zero; values an int cannot hold saturate
// and NaN gives 0, so no conversion is undefined.
int float_to_int(double x) {
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// Shared body of the one-number functions: check the words, read the number in single precision,
// apply f. A usage failure yields 0, while a number outside f's domain, such as -1 for sqrt, comes
// back as NaN.
float one_arg(int argc, char** argv, float (*f)(float)) {
    if (!parse_plain(argc, argv, "number")) return 0.0f;
    return f(Atof(optargv[1]));
}

}  // namespace

float rangauss(float mean, float variance) {
    if (gauss.saved && gauss.mean == mean && gauss.variance == variance) {
        // Cleared before returning so that each saved deviate is used once; the next call draws a
        // new pair.
        gauss.saved = 0;
        return gauss.deviate;
    }
    float x, y, r;
    // Points are redrawn until they fall strictly inside the unit circle. The centre is refused
    // too, because r is used both in the logarithm and as the divisor.
    do {
        float u1 = Q_RNG();
        float u2 = Q_RNG();
        x = 2.0f * u1 - 1.0f;
        y = 2.0f * u2 - 1.0f;
        r = x * x + y * y;
    } while (r >= 1.0f || r == 0.0f);
    // With r between 0 and 1 the logarithm is negative, so the root is real for a non-negative
    // variance. For x = y = 0.5 and variance 1, r is 0.5, f is about 1.665 and both deviates are
    // about 0.833.
    float f = static_cast<float>(std::sqrt(-2.0 * static_cast<double>(variance) * std::log(static_cast<double>(r)) /
                                           static_cast<double>(r)));
    gauss.deviate = x * f + mean;
    gauss.mean = mean;
    gauss.variance = variance;
    gauss.saved = 1;
    return y * f + mean;
}

float do_Random(int argc, char** argv) {
    // The draw comes first, so a call with bad words still uses a number.
    float u = Q_RNG();
    if (!parse_plain(argc, argv, "low high")) return 0.0f;
    float low = Atof(optargv[1]);
    float high = Atof(optargv[2]);
    // For low 2, high 6 and u 0.25 this gives 3. Reversed bounds also work: low 6 and high 2 give
    // 5.
    return low + (high - low) * u;
}

float do_Gaussian(int argc, char** argv) {
    if (!parse_plain(argc, argv, "mean standard-deviation")) return 0.0f;
    float mean = Atof(optargv[1]);
    float sd = Atof(optargv[2]);
    // The command takes a standard deviation but rangauss takes a variance, hence the square: 3 is
    // passed on as 9.
    return rangauss(mean, sd * sd);
}

float do_min(int argc, char** argv) {
    if (!parse_plain(argc, argv, "number number")) return 0.0f;
    float a = Atof(optargv[1]), b = Atof(optargv[2]);
    // A comparison with NaN is false, so if either number is NaN the second one is returned;
    // do_max behaves the same way.
    return a < b ? a : b;
}

float do_max(int argc, char** argv) {
    if (!parse_plain(argc, argv, "number number")) return 0.0f;
    float a = Atof(optargv[1]), b = Atof(optargv[2]);
    return a > b ? a : b;
}

int do_trunc(int argc, char** argv) {
    if (!parse_plain(argc, argv, "number")) return 0;
    return float_to_int(Atof(optargv[1]));
}

int do_round(int argc, char** argv) {
    if (!parse_plain(argc, argv, "number")) return 0;
    // The half is added in double because a float sum could round up: 0.49999997 plus 0.5 would
    // become 1 in single precision, but here stays below 1 and truncates to 0.
    return float_to_int(static_cast<double>(Atof(optargv[1])) + 0.5);
}

float do_sin(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::sin(x); }); }
float do_cos(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::cos(x); }); }
float do_tan(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::tan(x); }); }
float do_asin(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::asin(x); }); }
float do_acos(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::acos(x); }); }
float do_atan(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::atan(x); }); }
float do_sqrt(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::sqrt(x); }); }
float do_log(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::log(x); }); }
float do_fabs(int argc, char** argv) { return one_arg(argc, argv, [](float x) { return std::fabs(x); }); }
float do_exp(int argc, char** argv) {
    return one_arg(argc, argv, [](float x) { return static_cast<float>(std::exp(static_cast<double>(x))); });
}

float do_pow(int argc, char** argv) {
    if (!parse_plain(argc, argv, "base exponent")) return 0.0f;
    // Both words pass through single precision first; only the power itself is computed in double.
    double base = Atof(optargv[1]), exponent = Atof(optargv[2]);
    return static_cast<float>(std::pow(base, exponent));
}
