// Fitting a sum of exponentials (a membrane charging curve) to one trace
// of an FMT1 data file by Levenberg-Marquardt least squares, with the
// trace readers, the reader of x-y pairs from a text file or a table
// element, and the writer of the parameter table. These are command
// functions no command word reaches.
//
// The model, for n terms and ma = 2n + 1 parameters: a1 is the level the
// curve approaches, a2 the deflection at x = 0, a3 the rate (1/s) of term 0;
// a(2k+2) and a(2k+3) are the amplitude and rate of term k. The amplitude
// of term 0 is a2 less the others.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "celltools/tools/nrtools.h"
#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "sys/getopt.h"

namespace {

constexpr int kMaxPoints = 5000;
constexpr int kMaxParams = 19;
constexpr float kSigma = 0.0002f;
// A fit whose chi-square stops falling would step for ever; it ends here.
constexpr int kMaxSteps = 10000;

// An FMT1 header: label, start time, step, trace count, data type.
struct Fmt1Header {
  float t0 = 0, dt = 0;
  int32_t traces = 0, type = 0;
};

FILE* OpenTrace(const char* path, Fmt1Header* h) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) {
    std::fprintf(stderr, "\nfile not found : %s\n", path);
    return nullptr;
  }
  char label[80];
  if (std::fread(label, 1, 80, fp) != 80 || std::fread(&h->t0, 4, 1, fp) != 1 || std::fread(&h->dt, 4, 1, fp) != 1 ||
      std::fread(&h->traces, 4, 1, fp) != 1 || std::fread(&h->type, 4, 1, fp) != 1)
    h->traces = 0;
  if (h->traces <= 0) {
    std::printf("file is empty\n");
    std::fclose(fp);
    return nullptr;
  }
  return fp;
}

int ValueSize(int type) {
  switch (type) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
  }
}

// One value of the data type as a float; false when nothing was read.
bool ReadValue(FILE* fp, int type, float* v) {
  if (type == 3) {
    int32_t i;
    if (std::fread(&i, 4, 1, fp) != 1) return false;
    *v = static_cast<float>(i);
    return true;
  }
  if (type == 4) return std::fread(v, 4, 1, fp) == 1;
  if (type == 5) {
    double d;
    if (std::fread(&d, 8, 1, fp) != 1) return false;
    *v = static_cast<float>(d);
    return true;
  }
  return false;
}

// The positions of the fit's parameters in the parameter table.
struct Table {
  int count = 0;
  std::string names[2 * 9 + 3];
  float* values[2 * 9 + 3] = {};
};

char summary[200];

}  // namespace

int read_plot2(const char* path, int plot, float* dt, float* y, int max, int* n, double start, double end) {
  Fmt1Header h;
  FILE* fp = OpenTrace(path, &h);
  if (!fp) return 0;
  const int size = ValueSize(h.type);
  std::fseek(fp, 96L + 12L * h.traces + static_cast<long>(plot) * size, SEEK_SET);
  const float fstart = static_cast<float>(start), fend = static_cast<float>(end);
  int count = 0;
  float t = h.t0;
  while (!std::feof(fp)) {
    float v;
    if (!ReadValue(fp, h.type, &v) || std::feof(fp) || t > fend) break;
    if (t >= fstart) {
      y[count++] = v;
      if (count >= max) break;
    }
    t += h.dt;
    std::fseek(fp, static_cast<long>(h.traces - 1) * size, SEEK_CUR);
  }
  std::fclose(fp);
  *dt = h.dt;
  *n = count;
  return count;
}

int read_plot(const char* path, int plot, float* x, float* y, int max, int* n, double interval) {
  Fmt1Header h;
  FILE* fp = OpenTrace(path, &h);
  if (!fp) return 0;
  const int size = ValueSize(h.type);
  std::fseek(fp, 96L + 12L * h.traces + static_cast<long>(plot) * size, SEEK_SET);
  const short k = static_cast<short>(static_cast<float>(interval) / h.dt - 0.5f);
  int count = 0;
  float t = h.t0;
  for (int m = 0; !std::feof(fp); ++m) {
    float v;
    if (!ReadValue(fp, h.type, &v) || std::feof(fp)) break;
    if (k <= 0 || m % k == 0) {
      x[count] = t, y[count] = v;
      if (++count >= max) break;
    }
    t += h.dt;
    std::fseek(fp, static_cast<long>(h.traces - 1) * size, SEEK_CUR);
  }
  std::fclose(fp);
  *n = count;
  return count;
}

int load_file_or_table(const char* path, float** x, float** y) {
  if (Element* e = GetElement(path)) {
    if (!e->object || !e->object->type || std::strcmp(e->object->type, "table_type") != 0) {
      ReportError("Element %s is not a table object\n", path);
      return 0;
    }
    int code = 0;
    char* adr = GetFieldAdr(e, "table", &code);
    if (!adr || code != 0) return 0;
    interpol_struct* ip = *reinterpret_cast<interpol_struct**>(adr);
    if (!ip || !ip->allocated || !ip->table) {
      ReportError("table on element %s has not been allocated\n", path);
      return 0;
    }
    *x = static_cast<float*>(std::calloc(kMaxPoints, sizeof(float)));
    *y = static_cast<float*>(std::calloc(kMaxPoints, sizeof(float)));
    if (!*x || !*y || ip->xdivs < 0) return 0;
    const double step = ip->xdivs > 0 ? (ip->xmax - ip->xmin) / ip->xdivs : 0.0;
    double xv = ip->xmin;
    int i = 0;
    for (; i <= ip->xdivs && i < kMaxPoints; ++i, xv += step) {
      (*y)[i] = static_cast<float>(ip->table[i]);
      (*x)[i] = static_cast<float>(xv);
    }
    return i;
  }
  FILE* fp = std::fopen(path, "r");
  if (!fp) {
    std::printf("Error : could not open file or table %s\n", path);
    return 0;
  }
  *x = static_cast<float*>(std::calloc(kMaxPoints, sizeof(float)));
  *y = static_cast<float*>(std::calloc(kMaxPoints, sizeof(float)));
  int n = 0;
  if (*x && *y) {
    // A line that does not begin with two numbers ends the reading.
    while (n < kMaxPoints && std::fscanf(fp, "%f %f", &(*x)[n], &(*y)[n]) == 2) ++n;
  }
  std::fclose(fp);
  return n;
}

void fitsum(double x, float a[], float* y, float dyda[], int na) {
  const int pairs = na > 4 ? ((na - 5) / 2) + 1 : 0;
  const float fx = static_cast<float>(x);
  const float b = std::exp(-fx * a[3]);
  float others = 0.0f, sum = 0.0f;
  for (int k = 1; k <= pairs; ++k) {
    const float e = std::exp(-fx * a[2 * k + 3]);
    others += a[2 * k + 2];
    sum += a[2 * k + 2] * e;
    dyda[2 * k + 2] = e - b;
    dyda[2 * k + 3] = -fx * a[2 * k + 2] * e;
  }
  *y = a[1] + (a[2] - others) * b + sum;
  dyda[1] = 1.0f;
  dyda[2] = b;
  dyda[3] = -fx * (a[2] - others) * b;
}

void spikeparmoutput(float** values, float** errors, char** names, int count, const char* file, const char* mode,
                     const char* notes) {
  if (!std::strcmp(mode, "multifile")) {
    for (int i = 0; i < count; ++i) {
      char name[200];
      std::snprintf(name, sizeof name, "%s.%s", file, names[i]);
      FILE* fp = std::fopen(name, "a");
      if (!fp) {
        std::fprintf(stderr, "spikeparmoutput: could not open '%s'\n", name);
        continue;
      }
      if (errors) {
        if (notes)
          std::fprintf(fp, "%s\t%g\t%g\n", notes, *values[i], *errors[i]);
        else
          std::fprintf(fp, "%g\t%g\n", *values[i], *errors[i]);
      } else if (notes) {
        std::fprintf(fp, "%s\t%g\n", notes, *values[i]);
      } else {
        std::fprintf(fp, "%g\n", *values[i]);
      }
      std::fclose(fp);
    }
    return;
  }
  const bool append = !std::strcmp(mode, "onefileappend");
  if (!append && std::strcmp(mode, "onefile") != 0) return;
  FILE* fp = std::fopen(file, append ? "a" : "w");
  if (!fp) {
    std::fprintf(stderr, "spikeparmoutput: could not open '%s'\n", file);
    return;
  }
  if (notes) std::fprintf(fp, "\n%s\n", notes);
  if (errors && !append) {
    for (int i = 0; i < count; ++i)
      std::fprintf(fp, "%-12s\t%-12g\t+/-\t%-12g\t(%1.4f %%)\n", names[i], *values[i], *errors[i],
                   100.0 * *errors[i] / *values[i]);
  } else {
    for (int i = 0; i < count; ++i) {
      std::fprintf(fp, "%s\t%g\t", names[i], *values[i]);
      if (i % 3 == 2) std::fprintf(fp, "\n");
    }
  }
  std::fprintf(fp, "\n");
  std::fclose(fp);
}

namespace {

struct ExpfitOptions {
  int plot = 0, iterations = 0, nterms = 2;
  float start = 0.0f, end = 1000.0f;  // ms
  std::string outfile, filemode, notes, diffile, expfile;
  bool have_out = false, have_notes = false, have_dif = false, have_exp = false;
};

// The command's options into o; false after the usage and its notes.
bool ReadExpfitOptions(int argc, char** argv, ExpfitOptions* o) {
  initopt(argc, argv,
          "file-name Erest Echarge -plot plot-number -start time -end time -iterations n -expterms n -file "
          "output-file-name file-mode -notes notes -diffile file-name -expfile file-name");
  int status;
  while ((status = Q_getopt(argc, argv)) == 1) {
    const std::string w = Q_optopt;
    if (w == "-plot") o->plot = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
    else if (w == "-start") o->start = Atof(optargv[1]);
    else if (w == "-end") o->end = Atof(optargv[1]);
    else if (w == "-iterations") o->iterations = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
    else if (w == "-expterms") o->nterms = static_cast<int>(std::strtol(optargv[1], nullptr, 10));
    else if (w == "-file") o->outfile = optargv[1], o->filemode = optargv[2], o->have_out = true;
    else if (w == "-notes") o->notes = optargv[1], o->have_notes = true;
    else if (w == "-diffile") o->diffile = optargv[1], o->have_dif = true;
    else if (w == "-expfile") o->expfile = optargv[1], o->have_exp = true;
  }
  if (status >= 0) return true;
  printoptusage(argc, argv);
  std::printf("\n");
  for (const char* l : {"-start and -end specify the range of points in the plot that will be fitted",
                        "-iterations n specifies the number of iterations : min if +ve, max if -ve",
                        "It forces the routine to print out chisq for each stage",
                        "-expterms n sets the number of exponential terms that the routine must fit",
                        "Valid file-modes : multifile onefile onefileappend",
                        "-diffile writes the error in the curve to diffile",
                        "-expfile writes the fitted curve to expfile"})
    std::printf("%s\n", l);
  return false;
}

// The points x, y, sig [1..npts], the parameters a[1..ma] of fitsum's
// curve, of which a3 .. a(2n+1) are fitted, and the state of the
// Levenberg-Marquardt steps.
struct Fit {
  float* x = nullptr;
  float* y = nullptr;
  float* sig = nullptr;
  int npts = 0;
  float* a = nullptr;
  int ma = 0;
  int lista[kMaxParams + 1] = {};
  int mfit = 0;
  float** covar = nullptr;
  float** alpha = nullptr;
  float* chisq = nullptr;
  float alamda = -1.0f;

  // One step with the current alamda; false when the step fails.
  bool Step() { return mrqmin(x, y, sig, npts, a, ma, lista, mfit, covar, alpha, chisq, fitsum, &alamda) != 0; }
};

// The first guess: the rest level and charge give a1 and a2, then fixed
// guesses of each term's rate and amplitude.
void InitialGuess(float* a, int ma, float Erest, float Echarge) {
  a[1] = Erest + Echarge;
  a[2] = -Echarge;
  a[3] = 50.0f;
  if (ma >= 4) a[4] = 0.002f;
  if (ma >= 5) a[5] = 500.0f;
  for (int i = 6; i <= ma; ++i) a[i] = i % 2 == 0 ? static_cast<float>(-0.04 / i) : 5.0f * i * i;
}

// The iterations after the first step: -iterations of them when negative;
// otherwise at least iterations, until chisq stops falling (at most
// kMaxSteps). False when a step fails.
bool Iterate(Fit* f, int iterations) {
  auto step = [&](int number) {
    if (!f->Step()) return false;
    std::printf("Iteration %d, chisq = %f, lamda = %f\n", number, *f->chisq, f->alamda);
    return true;
  };
  if (iterations < 0) {
    for (int i = 1; i <= -iterations; ++i)
      if (!step(i)) return false;
    return true;
  }
  float previous = static_cast<float>(*f->chisq * 1.01 + 1.0);
  for (int i = 1;; ++i) {
    const float current = *f->chisq;
    if ((previous - current) / 1000.0 <= 0.001 && current < previous && i > iterations) break;
    if (i > kMaxSteps) {
      std::printf("expfit: chisq still changing after %d iterations; the fit so far is taken\n", kMaxSteps);
      break;
    }
    if (!step(i)) return false;
    previous = current;
  }
  return true;
}

// The fitted curve, or with residual the data less it, as "t value" lines.
void WriteCurve(const Fit& f, const std::string& name, bool residual, const char* fail) {
  FILE* fp = std::fopen(name.c_str(), "w");
  if (!fp) {
    std::printf(fail, name.c_str());
    return;
  }
  float dyda[kMaxParams + 1];
  for (int k = 1; k <= f.npts; ++k) {
    float model = 0.0f;
    fitsum(f.x[k], f.a, &model, dyda, f.ma);
    std::fprintf(fp, "%f\t%f\n", f.x[k], residual ? f.y[k] - model : model);
  }
  std::fclose(fp);
}

// The fitted rates become time constants and the amplitudes the reported
// potentials; Vm0 is the charge plus the amplitudes of the later terms.
void ToReportedValues(float* a, int ma, int nterms, float Echarge, float* Vm0) {
  *Vm0 = Echarge;
  for (int k = 4; k <= 2 * nterms; k += 2) *Vm0 += a[k];
  for (int k = 3; k <= ma; k += 2)
    if (static_cast<double>(a[k]) > 1e-6) a[k] = 1.0f / a[k];
  if (nterms >= 2)
    for (int k = 4; k <= 2 * nterms; k += 2) a[k] = -a[k];
}

}  // namespace

char* do_expfit(int argc, char** argv) {
  summary[0] = '\0';
  ExpfitOptions o;
  if (!ReadExpfitOptions(argc, argv, &o)) return nullptr;
  const std::string file = optargv[1];
  float Erest = Atof(optargv[2]), Echarge = Atof(optargv[3]);
  const int nterms = o.nterms < 1 ? 1 : o.nterms;
  const int ma = 2 * nterms + 1;
  if (ma > kMaxParams) {
    std::printf("Max no of nexpterms is %d. Abandoning.\n", (kMaxParams - 1) / 2);
    return nullptr;
  }

  // The parameter table: four fixed entries, then a3 ... a(2n+1).
  float a[kMaxParams + 1] = {};
  float chisq = 0.0f, Vm0 = 0.0f;
  Table table;
  table.names[0] = "Erest", table.values[0] = &Erest;
  table.names[1] = "Echarge", table.values[1] = &Echarge;
  table.names[2] = "chisq", table.values[2] = &chisq;
  table.names[3] = "Vm0", table.values[3] = &Vm0;
  for (int j = 0; j <= 2 * nterms - 2; ++j) {
    table.names[4 + j] = (j % 2 == 0 ? "tau" : "Vm") + std::to_string((j + 1) / 2);
    table.values[4 + j] = &a[3 + j];
  }
  table.count = 2 * nterms + 3;

  static float x[kMaxPoints + 1], y[kMaxPoints + 1], sig[kMaxPoints + 1];
  float dt = 0.0f;
  int npts = 0;
  if (read_plot2(file.c_str(), o.plot, &dt, y + 1, kMaxPoints, &npts, o.start, o.end) == 0) {
    std::printf("Read plot failed\n");
    std::snprintf(summary, sizeof summary, "failed");
    return summary;
  }
  float t = o.start;
  for (int k = 1; k <= npts; ++k, t += dt) {
    x[k] = t;
    sig[k] = kSigma;
  }
  InitialGuess(a, ma, Erest, Echarge);

  Fit f;
  f.x = x;
  f.y = y;
  f.sig = sig;
  f.npts = npts;
  f.a = a;
  f.ma = ma;
  f.chisq = &chisq;
  f.covar = matrix(1, ma, 1, ma);
  f.alpha = matrix(1, ma, 1, ma);
  auto release = [&] {
    free_matrix(f.alpha, 1, ma, 1, ma);
    free_matrix(f.covar, 1, ma, 1, ma);
  };
  if (!f.covar || !f.alpha) {
    release();
    return nullptr;
  }
  f.mfit = 2 * nterms - 1;
  for (int j = 1; j <= f.mfit; ++j) f.lista[j] = j + 2;

  if (!f.Step() || !Iterate(&f, o.iterations)) {
    release();
    return nullptr;
  }
  if (o.have_dif) WriteCurve(f, o.diffile, true, "could not open diffile '%s'\n");
  if (o.have_exp) WriteCurve(f, o.expfile, false, "could not open expfile '%s'\n");
  // A last step with alamda 0 leaves the covariance of the fit.
  f.alamda = 0.0f;
  if (!f.Step()) {
    release();
    return nullptr;
  }
  ToReportedValues(a, ma, nterms, Echarge, &Vm0);

  if (o.have_notes) std::printf("\n%s\n", o.notes.c_str());
  for (int i = 0; i < table.count; ++i) {
    std::printf("%s  %g  ", table.names[i].c_str(), *table.values[i]);
    if (i % 3 == 2) std::printf("\n");
  }
  std::printf("\n");

  if (o.have_out && !o.outfile.empty()) {
    char* names[2 * 9 + 3];
    for (int i = 0; i < table.count; ++i) names[i] = table.names[i].data();
    spikeparmoutput(table.values, nullptr, names, table.count, o.outfile.c_str(), o.filemode.c_str(),
                    o.have_notes ? o.notes.c_str() : nullptr);
  }

  if (nterms >= 2)
    std::snprintf(summary, sizeof summary, "%g %g %g %g %g %g %g", a[1], a[2], chisq, Vm0, a[3], a[4], a[5]);
  else
    std::snprintf(summary, sizeof summary, "%g %g %g %g %g", a[1], a[2], chisq, Vm0, a[3]);
  release();
  return summary[0] ? summary : nullptr;
}
