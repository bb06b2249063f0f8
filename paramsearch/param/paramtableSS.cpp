// paramtableSS: Gaussian steps around the best values found so far, with a
// variance that contracts by a fixed factor and springs back to its upper
// limit when it falls below its lower one.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using SS = paramtableSS_type;

void Release(SS* t) {
  if (!t->alloced) return;
  paramFree(t->search);
  paramFree(t->type);
  paramFree(t->range);
  paramFree(t->min);
  paramFree(t->max);
  paramFree(t->current);
  paramFree(t->best);
  ParamFreeLabels(t->label, t->num_params);
  t->search = t->type = nullptr;
  t->range = t->min = t->max = t->current = t->best = nullptr;
  t->label = nullptr;
  t->alloced = 0;
}

void NullArrays(SS* t) {
  t->search = t->type = nullptr;
  t->range = t->min = t->max = t->current = t->best = nullptr;
  t->label = nullptr;
  t->alloced = 0;
}

// Zeroed arrays for n parameters into a record without arrays.
bool Allocate(SS* t, int n) {
  bool ok = true;
  t->num_params = n;
  t->search = ParamAlloc<short>(n, &ok);
  t->type = ParamAlloc<short>(n, &ok);
  t->range = ParamAlloc<double>(n, &ok);
  t->min = ParamAlloc<double>(n, &ok);
  t->max = ParamAlloc<double>(n, &ok);
  t->current = ParamAlloc<double>(n, &ok);
  t->best = ParamAlloc<double>(n, &ok);
  t->label = ParamAllocLabels(n, &ok);
  t->alloced = 1;
  if (!ok) {
    Release(t);
    ParamError("paramtableSS: TABCREATE: no memory for %d parameters!\n", n);
    return false;
  }
  return true;
}

int ParamtableSS_TABCREATE(SS* t, long n) {
  if (n < 0) {
    ParamError("paramtableSS: TABCREATE: number of parameters must be >= 0!");
    return 0;
  }
  if (n > 100000000L) {
    ParamError("paramtableSS: TABCREATE: %ld parameters are too many!\n", n);
    return 0;
  }
  Release(t);
  t->num_params = static_cast<int>(n);
  if (IsSilent() <= 0) std::printf("Creating parameter table with %d parameters.\n", t->num_params);
  return Allocate(t, t->num_params) ? 1 : 0;
}

bool Allocated(const SS* t, const char* action) {
  if (t->alloced) return true;
  ParamError("paramtableSS: %s: tables must be allocated first.\n", action);
  return false;
}

bool RangesOK(const SS* t, const char* action) {
  for (int i = 0; i < t->num_params; ++i) {
    bool add_bad = t->type[i] == 0 && t->range[i] < 0.0;
    bool mult_bad = t->type[i] != 0 && t->range[i] < 1.0;
    if (add_bad || mult_bad) {
      ParamError("paramtableSS: %s: parameter limits %d are bogus.\n", action, i);
      std::printf(add_bad ? "range[%d] must be >= 0!\n" : "range[%d] must be >= 1.0!\n", i);
      return false;
    }
  }
  return true;
}

int ParamtableSS_RANDOMIZE(SS* t) {
  if (!t->alloced) {
    ParamError("paramtableSS: RANDOMIZE: tables must be allocated before randomization.");
    return 0;
  }
  if (t->num_params <= 0) return 1;
  if (!RangesOK(t, "RANDOMIZE")) return 0;
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double u = static_cast<double>(Q_RNG());
    if (t->type[i] == 0) {
      t->current[i] = t->min[i] + u * (t->max[i] - t->min[i]);
    } else {
      double lr = std::log(t->range[i]);
      double v = std::exp(u * (lr + lr) - lr) * t->best[i];
      t->current[i] = std::fmin(std::fmax(t->min[i], v), t->max[i]);
    }
  }
  return 1;
}

int ParamtableSS_RANDGAUSSIAN(SS* t) {
  if (!t->alloced) {
    ParamError("paramtableSS: RANDGAUSSIAN: tables must be allocated before randomization.");
    return 0;
  }
  if (t->maxvariance < 1e-8) {
    ParamError("paramtableSS: RANDGAUSSIAN: maximum variance must be > 0!");
    return 0;
  }
  if (t->num_params <= 0) return 1;
  if (!RangesOK(t, "RANDGAUSSIAN")) return 0;
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double v;
    if (t->type[i] == 0) {
      double g = rangauss(0.0f, static_cast<float>(t->variance * t->addvarscale));
      v = t->best[i] + g * t->range[i];
    } else {
      double g = rangauss(0.0f, static_cast<float>(t->variance * t->multvarscale));
      v = t->best[i] * std::pow(t->range[i], g);
    }
    t->current[i] = v < t->min[i] ? t->min[i] : std::fmin(v, t->max[i]);
  }
  return 1;
}

int ParamtableSS_UPDATE_PARAMS(SS* t) {
  ++t->iteration_number;
  if (t->variance > t->maxvariance) {
    t->variance = t->maxvariance;
  } else if (t->variance < t->minvariance) {
    t->variance = t->minvariance;
  } else {
    t->variance *= t->contract;
    if (t->variance < t->minvariance) {
      ++t->round_number;
      t->variance = t->maxvariance;
    }
  }
  return ParamtableSS_RANDGAUSSIAN(t);
}

void Report(const SS* t, FILE* f) {
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
  std::fprintf(f, "Parameter table data:\n%s\n", std::string(71, '-').c_str());
  std::fprintf(f, "Iteration number: %d\n", t->iteration_number);
  std::fprintf(f, "Round number: %d\n", t->round_number);
  std::fprintf(f, "Number of parameters: %d\n", t->num_params);
  std::fprintf(f, "\nParam   Varied?    Type    Range      Best             Label\n");
  std::fprintf(f, "-----   -------    ----    -----      ----             -----\n\n");
  for (int i = 0; i < t->num_params; ++i) {
    std::fprintf(f, "%-5d   ", i);
    std::fprintf(f, "%s        ", t->search[i] ? "YES" : "NO ");
    std::fprintf(f, "%s    ", t->type[i] ? "mult" : "add ");
    std::fprintf(f, "%-8g   %-15.6g  %s\n", t->range[i], t->best[i], t->label[i]);
  }
  std::fprintf(f, "\nVariance: %g\n", t->variance);
  std::fprintf(f, "Minimum variance: %g\n", t->minvariance);
  std::fprintf(f, "Maximum variance: %g\n", t->maxvariance);
  std::fprintf(f, "Scaling factor for additive parameter variances: %g\n", t->addvarscale);
  std::fprintf(f, "Scaling factor for multiplicative parameter variances: %g\n", t->multvarscale);
  std::fprintf(f, "Rate of variance contraction: %g\n", t->contract);
  std::fprintf(f, "Best match so far: %g\n", t->best_match);
}

int ParamtableSS_SAVE(SS* t, const char* file) {
  if (!Allocated(t, "SAVE")) return 0;
  FILE* f = std::fopen(file, "wb");
  if (!f) {
    ParamError("paramtableSS: SAVE: file cannot be opened for SAVE action!");
    return 0;
  }
  int n = t->num_params;
  StateWriter w(f);
  w.put(t->iteration_number);
  w.put(t->round_number);
  w.put(t->num_params);
  w.array(t->search, n);
  w.array(t->type, n);
  w.array(t->range, n);
  w.array(t->min, n);
  w.array(t->max, n);
  w.array(t->current, n);
  w.array(t->best, n);
  for (int i = 0; i < n; ++i) w.raw(t->label[i], 1, PARAM_LABEL_SIZE - 1);
  w.put(t->best_match);
  w.put(t->variance);
  w.put(t->minvariance);
  w.put(t->maxvariance);
  w.put(t->addvarscale);
  w.put(t->multvarscale);
  w.put(t->contract);
  if (!w.close()) {
    ParamError("paramtableSS: SAVE: error writing to file!");
    return 0;
  }
  return 1;
}

int ParamtableSS_RESTORE(SS* t, const char* file) {
  FILE* f = std::fopen(file, "rb");
  if (!f) {
    ParamError("paramtableSS: RESTORE: file cannot be opened for RESTORE action!");
    return 0;
  }
  StateReader in;
  bool loaded = in.load(f);
  std::fclose(f);
  SS s = *t;
  NullArrays(&s);
  if (!loaded || !in.get(&s.iteration_number) || !in.get(&s.round_number) || !in.get(&s.num_params)) {
    ParamError("paramtableSS: RESTORE: could not read a state file from %s!\n", file);
    return 0;
  }
  int n = s.num_params;
  if (n < 0) {
    ParamError("paramtableSS: TABCREATE: number of parameters must be >= 0!");
    return 0;
  }
  if (68 + 124ull * static_cast<unsigned long long>(n) != in.size()) {
    ParamError("paramtableSS: RESTORE: size of %s does not match its %d parameters!\n", file, n);
    return 0;
  }
  if (IsSilent() <= 0) std::printf("Creating parameter table with %d parameters.\n", n);
  if (!Allocate(&s, n)) return 0;
  bool ok = in.array(s.search, n) && in.array(s.type, n) && in.array(s.range, n) && in.array(s.min, n) &&
            in.array(s.max, n) && in.array(s.current, n) && in.array(s.best, n);
  for (int i = 0; ok && i < n; ++i) ok = in.raw(s.label[i], PARAM_LABEL_SIZE - 1);
  ok = ok && in.get(&s.best_match) && in.get(&s.variance) && in.get(&s.minvariance) && in.get(&s.maxvariance) &&
       in.get(&s.addvarscale) && in.get(&s.multvarscale) && in.get(&s.contract);
  if (!ok) {
    Release(&s);
    ParamError("paramtableSS: RESTORE: could not read a state file from %s!\n", file);
    return 0;
  }
  Release(t);
  *t = s;
  return 1;
}

int CopyTable(SS* from, SS* to) {
  NullArrays(to);
  if (!from->alloced) return 1;
  int n = from->num_params;
  if (!Allocate(to, n)) return 0;
  auto dup = [n](auto* dst, const auto* src) {
    if (n > 0) std::memcpy(dst, src, sizeof(*src) * static_cast<size_t>(n));
  };
  dup(to->search, from->search);
  dup(to->type, from->type);
  dup(to->range, from->range);
  dup(to->min, from->min);
  dup(to->max, from->max);
  dup(to->current, from->current);
  dup(to->best, from->best);
  for (int i = 0; i < n; ++i) std::memcpy(to->label[i], from->label[i], PARAM_LABEL_SIZE);
  return 1;
}

void Check(SS* t) {
  if (t->num_params < 0) ParamError("paramtableSS: CHECK: number of parameters must be >= 0!");
  if (t->alloced) {
    for (int i = 0; i < t->num_params; ++i)
      if (t->type[i] != 0 && t->type[i] != 1) ParamError("paramtableSS: CHECK: type field %d must be 0 or 1!\n", i);
    for (int i = 0; i < t->num_params; ++i) {
      if (t->type[i] == 0 && t->range[i] < 0.0) {
        ParamError("paramtableSS: CHECK: parameter limits %d are bogus.\n", i);
        std::printf("range[%d] must be > 0!\n", i);
      } else if (t->type[i] == 1 && t->range[i] < 1.0) {
        ParamError("paramtableSS: CHECK: parameter limits %d are bogus.\n", i);
        std::printf("range[%d] must be >= 1.0!\n", i);
      }
    }
  }
  if (t->minvariance >= t->maxvariance) ParamError("paramtableSS: CHECK: variance limits are incorrect.");
  if (t->minvariance <= 1e-8 || t->maxvariance <= 1e-8 || t->variance <= 1e-8 || t->addvarscale <= 1e-8 ||
      t->multvarscale <= 1e-8)
    ParamError("paramtableSS: CHECK: variance, variance limits and scaling factors must be > 0!");
}

const char* FileArgument(SS* t, Action* action, const char* name) {
  if (action->argc > 0) return action->argv[0];
  if (t->filename && *t->filename) return t->filename;
  ParamError("paramtableSS: %s: no filename specified!", name);
  return nullptr;
}

}  // namespace

int ParamtableSS(Element* element, Action* action) {
  SS* t = static_cast<SS*>(element);
  if (debug > 1) ActionHeader("ParamtableSS", element, action);
  switch (action->type) {
    case CREATE:
      t->alloced = 0;
      t->best_match = 1e30;
      return 1;
    case CHECK:
      Check(t);
      return 1;
    case COPY:
      return CopyTable(t, static_cast<SS*>(action->data));
    case DELETE:
    case TABDELETE:
      Release(t);
      return 1;
    case TABCREATE: {
      if (action->argc != 1) {
        ParamError("paramtableSS: TABCREATE: usage: %s num_params\n", "TABCREATE");
        return 0;
      }
      if (!ParamtableSS_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10))) return 0;
      for (int i = 0; i < t->num_params; ++i) t->search[i] = 1;
      return 1;
    }
    case INITSEARCH:
      if (!t->alloced) {
        ParamError("paramtableSS: INITSEARCH: must create tables with TABCREATE\n"
                   "                          before calling this action!");
        return 0;
      }
      t->iteration_number = 0;
      t->round_number = 0;
      if (t->maxvariance <= 1e-8) ParamError("paramtableSS: INITSEARCH: maxvariance must be > 0!");
      t->variance = t->maxvariance;
      return 1;
    case RANDOMIZE:
      return ParamtableSS_RANDOMIZE(t);
    case UPDATE_PARAMS:
      if (!Allocated(t, "UPDATE_PARAMS")) return 0;
      return ParamtableSS_UPDATE_PARAMS(t);
    case ACCEPT:
      if (action->argc != 1) {
        ParamError("paramtableSS: ACCEPT: usage: %s match-value\n", "ACCEPT");
        return 0;
      }
      if (!Allocated(t, "ACCEPT")) return 0;
      t->best_match = Atod(action->argv[0]);
      for (int i = 0; i < t->num_params; ++i) t->best[i] = t->current[i];
      return 1;
    case RECENTER:
      if (!Allocated(t, "RECENTER")) return 0;
      for (int i = 0; i < t->num_params; ++i) {
        if (!t->search[i]) continue;
        if (t->type[i] == 0) {
          t->min[i] = t->best[i] - t->range[i];
          t->max[i] = t->best[i] + t->range[i];
        } else {
          t->min[i] = t->best[i] / t->range[i];
          t->max[i] = t->best[i] * t->range[i];
        }
      }
      return 1;
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      Report(t, stdout);
      std::printf("\n");
      return 1;
    case SAVE: {
      const char* file = FileArgument(t, action, "SAVE");
      return file ? ParamtableSS_SAVE(t, file) : 0;
    }
    case RESTORE: {
      const char* file = FileArgument(t, action, "RESTORE");
      return file ? ParamtableSS_RESTORE(t, file) : 0;
    }
    case SAVEBEST: {
      if (action->argc != 1) {
        ParamError("paramtableSS: usage: SAVEBEST filename");
        return 0;
      }
      if (!Allocated(t, "SAVEBEST")) return 0;
      FILE* f = std::fopen(action->argv[0], "w");
      if (!f) {
        ParamError("paramtableSS: SAVEBEST: file cannot be opened for SAVEBEST action!");
        return 0;
      }
      Report(t, f);
      bool bad = std::ferror(f) != 0;
      if (std::fclose(f) != 0 || bad) {
        ParamError("paramtableSS: SAVEBEST: error writing to file!");
        return 0;
      }
      return 1;
    }
  }
  ParamError("paramtableSS: invalid action %s\n", action->name ? action->name : "");
  return 0;
}

int do_initparamSS(int argc, char** argv) {
  initopt(argc, argv, "path param type range center label");
  if (Q_getopt(argc, argv) != OPT_DONE) {
    printoptusage(argc, argv);
    return 0;
  }
  SS* t = FindParamTable<SS>("initparamSS", "paramtableSS", "Element", optargv[1]);
  if (!t) return 0;
  long param = std::strtol(optargv[2], nullptr, 10);
  short type = static_cast<short>(std::strtol(optargv[3], nullptr, 10));
  double range = Atod(optargv[4]), center = Atod(optargv[5]);
  if (!CheckInitParam("initparamSS", param, t->num_params, type, range)) return 0;
  StoreInitParam(t, param, type, range, center, optargv[6]);
  t->best[param] = t->current[param] = center;
  return 1;
}

int SetSearchSS(int count, char** words, int all, int not_, int add) {
  SS* t = static_cast<SS*>(GetElement(words[1]));
  if (!t->alloced) {
    ParamError("setsearch: tables of %s are not allocated!\n", t->name);
    return 0;
  }
  return SetSearchFlags(t->search, t->num_params, nullptr, count, words, all, not_, add);
}
