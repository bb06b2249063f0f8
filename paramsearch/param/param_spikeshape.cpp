// Spike-shape extraction: kor2spkShape reads a file of voltage traces, one
// trace per current-injection step, and writes beside it a ".spk" summary of
// every spike found in the injection window (time, width, height), which
// spkshapecmp then compares with the summary of target data.
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

constexpr double kEndOfTrace = -9999.0;  // stored after the last sample of a trace ended by "/newplot"

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The lines of one trace's summary, written out and emptied after each
// trace. Strings grow, so no line and no count of lines has a fixed limit.
std::vector<std::string> output_lines;

// The spikes of one trace and the samples of the rise and fall under
// examination; kept between traces so that their storage is reused.
struct SpikeLists {
  std::vector<double> time, width, height;
  std::vector<double> shape;
};

// The second blank-separated word of a line, or false when it has none.
bool SecondWord(const std::string& line, std::string* word) {
  const char* blanks = " \t\r\n";
  size_t a = line.find_first_not_of(blanks);
  if (a == std::string::npos) return false;
  size_t b = line.find_first_of(blanks, a);
  if (b == std::string::npos) return false;
  size_t c = line.find_first_not_of(blanks, b);
  if (c == std::string::npos) return false;
  size_t d = line.find_first_of(blanks, c);
  *word = line.substr(c, d == std::string::npos ? std::string::npos : d - c);
  return true;
}

void strip_header(FILE* f) {
  std::string line;
  while (ReadWholeLine(f, &line))
    if (line.find("/newplot") != std::string::npos) return;
}

// Reads one trace into trace[0 .. N - 1] (the buffer holds N + 10 entries).
// 1 when a "/newplot" line ended it, 0 at the end of the file, -1 on error.
int get_data(FILE* f, long N, std::vector<double>* trace, double* current) {
  std::fill(trace->begin(), trace->end(), 0.0);
  long k = 0;
  std::string line, word;
  for (;;) {
    if (k > N) {
      ParamError("kor2spk: get_data: Raw data size %ld is too small!\n", N);
      return -1;
    }
    if (!ReadWholeLine(f, &line)) return 0;
    if (line.find("/newplot") != std::string::npos) {
      (*trace)[static_cast<size_t>(k)] = kEndOfTrace;
      return 1;
    }
    if (line.find("/plotname") != std::string::npos) {
      if (SecondWord(line, &word)) *current = Atod(word.c_str());
      continue;
    }
    if (!line.empty() && line[0] == '/') continue;
    // A line without a value (a blank line) is not a sample.
    if (!SecondWord(line, &word)) continue;
    if (word == "nan" || word == "NaN") {
      ParamError("kor2spk: get_data: found NaN value in input; aborting...");
      return -1;
    }
    (*trace)[static_cast<size_t>(k)] = Atod(word.c_str());
    ++k;
  }
}

// One phase of a rise or fall starting at sample k: takes the samples that
// keep going the phase's way (rising: each at least its predecessor), and
// passes over a stretch of up to four samples against it when one of the
// next five regains the running extreme. Returns the index after the phase.
long Phase(const std::vector<double>& v, long k, long last, bool rising, std::vector<double>* shape) {
  for (;;) {
    while (k <= last && (rising ? v[k] >= v[k - 1] : v[k] <= v[k - 1])) shape->push_back(v[k++]);
    double extreme = shape->back();
    long m = 0;
    for (long j = 0; j < 5 && k + j <= last; ++j) {
      double x = v[k + j];
      if (rising ? x >= extreme : x <= extreme) {
        extreme = x;
        m = j + 1;
      }
    }
    if (m == 0) return k;
    for (long j = 0; j < m; ++j) shape->push_back(v[k + j]);
    k += m;
  }
}

// Finds the spikes of trace v between samples first and last (dt in the
// trace's time unit) and records their peak times (from sample first),
// widths at half height and heights. The caller keeps last + 1 inside v.
long calc_spikes(const std::vector<double>& v, SpikeLists* s, long first, long last, double dt) {
  const double f = 1.0 / dt;
  long count = 0;
  if (first >= last) return 0;
  long a = first, q;
  std::vector<double>& B = s->shape;
  do {
    B.clear();
    B.push_back(v[a]);
    double minup = v[a];
    long k = Phase(v, a + 1, last, true, &B);
    double max = B.back();
    long p = k - 1;
    k = Phase(v, k, last, false, &B);
    double min = B.back();
    q = k - 1;
    a = q;
    if (max - minup > 0.03 && max - min > 0.03) {
      double base = minup > min ? minup : min;
      double half = (max - base) * 0.5 + base;
      long n = static_cast<long>(B.size());
      long c = 0, e = 0;
      for (long j = 1; j < n; ++j)
        if (B[j] >= half && B[j - 1] < half) c = j - 1;
      for (long j = c; j < n; ++j) {
        double next = j + 1 < n ? B[j + 1] : 0.0;
        if (B[j] >= half && next < half) e = j + 1;
      }
      double width = static_cast<double>(e - c) / f;
      double height = max - min;
      double time = static_cast<double>(p - first) / f;
      std::printf("kor2spkShape:calc_spikes: width=%.5f, height=%.4f, minup=%.4f, max=%.4f\n", width, height,
                  minup, max);
      s->time.push_back(time);
      s->width.push_back(width);
      s->height.push_back(height);
      ++count;
    }
  } while (q < last);
  return count;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size(), format, args);
  va_end(args);
  big.resize(static_cast<size_t>(n));
  return big;
}

int calc_output(const std::vector<double>& trace, long N, int maxaccuracy, double current, double start,
                double duration, double dt, SpikeLists* s) {
  s->time.clear();
  s->width.clear();
  s->height.clear();
  double from = std::trunc(start / dt), to = std::trunc((start + duration) / dt);
  // The search reads the sample after last: keep the window inside the
  // buffer of N + 10 entries.
  const double top = static_cast<double>(N + 8);
  long first = static_cast<long>(from < 0.0 ? 0.0 : (from > top ? top : from));
  long last = static_cast<long>(to < 0.0 ? 0.0 : (to > top ? top : to));
  long n = calc_spikes(trace, s, first, last, dt);
  output_lines.push_back(Format("CURR\t\t%.4f", current));
  for (long i = 0; i < n; ++i) {
    size_t j = static_cast<size_t>(i);
    output_lines.push_back(maxaccuracy ? Format("SPK\t\t%.10f\t\t%.10f\t\t%.10f", s->time[j], s->width[j], s->height[j])
                                       : Format("SPK\t\t%.4f\t\t%.5f\t\t%.4f", s->time[j], s->width[j], s->height[j]));
  }
  output_lines.push_back("--------------------");
  return 1;
}

void print_output(FILE* f) {
  for (const std::string& line : output_lines) std::fprintf(f, "%s\n", line.c_str());
}

void clear_output_data() { output_lines.clear(); }

}  // namespace

void Kor2spkShape(int argc, char** argv) {
  double dt = 0.0001;
  int maxaccuracy = 0;
  initopt(argc, argv, "datafile current-start current-duration total-duration -stepsize dt -maxaccuracy");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-stepsize")) dt = Atod(optargv[1]);
    else if (!std::strcmp(Q_optopt, "-maxaccuracy")) maxaccuracy = 1;
  }
  if (status != OPT_DONE || argc < 5 || argc > 8) {
    printoptusage(argc, argv);
    return;
  }
  std::string name = optargv[1];
  double start = Atod(optargv[2]), duration = Atod(optargv[3]), total = Atod(optargv[4]);
  // Refused before any file is opened, so that the summary stays as it was.
  // A step of 0 or less would make the sample count meaningless.
  if (!(dt > 0.0) || !std::isfinite(dt)) {
    ParamError("kor2spk: stepsize dt = %g must be > 0\n", dt);
    return;
  }
  if (!(total >= 0.0)) {
    ParamError("kor2spk: total-duration = %g must be >= 0\n", total);
    return;
  }
  File in(std::fopen(name.c_str(), "r"));
  if (!in) {
    ParamError("kor2spk: Cannot open input file %s\n", name.c_str());
    return;
  }
  std::string out_name = name + ".spk";
  File out(std::fopen(out_name.c_str(), "w"));
  if (!out) {
    ParamError("kor2spk: Cannot open output file %s\n", out_name.c_str());
    return;
  }
  double samples = std::ceil(total / dt) + 1.0;
  // Past about 2^40 samples the byte count no longer fits sensibly.
  constexpr double kMostSamples = 1099511627776.0;
  long N = samples < kMostSamples ? static_cast<long>(samples) : -1;
  std::vector<double> trace;
  try {
    if (N < 0) throw std::bad_alloc();
    trace.assign(static_cast<size_t>(N) + 10, 0.0);
  } catch (const std::bad_alloc&) {
    double bytes = (samples + 10.0) * static_cast<double>(sizeof(double));
    ParamError("kor2spk: cannot malloc %ld bytes.\n", bytes < 9.2e18 ? static_cast<long>(bytes) : LONG_MAX);
    return;
  }
  strip_header(in.get());
  clear_output_data();
  SpikeLists spikes;
  double current = 0.0;
  for (;;) {
    int r = get_data(in.get(), N, &trace, &current);
    if (r < 0) break;
    calc_output(trace, N, maxaccuracy, current, start, duration, dt, &spikes);
    print_output(out.get());
    clear_output_data();
    if (r == 0) break;
  }
  clear_output_data();
}
