// Synaptic delay and weight commands. syndelay gives one delay (s) to every
// synapse of the channels on a path; planardelay and volumedelay set the
// delays of the SPIKE connections leaving a set of sources, to a fixed value
// or to the source-to-destination distance over a conduction velocity
// (m/s); planarweight and volumeweight set their weights, fixed or decaying
// exponentially with the distance; the "2" forms walk the destinations'
// records instead; normalizeweights rescales the weights from a set of
// sources to a total. randomize_value randomises every one of these values.
// AfferentDelay, AfferentWeight and ExponentialSum (no command reaches
// them) shape delays and weights along an afferent fibre.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <cstring>
#include <vector>

#include "kernel/library.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

// Draws past this many refusals give up and leave the value as it was: a
// Gaussian bound or an exponential maximum that (almost) no deviate meets
// must not hang the command.
constexpr int kMaxRedraws = 100000;

bool HasRecords(Element* e) {
  const char* t = e && e->object ? e->object->type : nullptr;
  if (!t) return false;
  if (std::strcmp(t, "Synchan_type") && std::strcmp(t, "HebbSynchan_type") && std::strcmp(t, "fac_synchan_type"))
    return false;
  return reinterpret_cast<Synchan_type*>(e)->nsynapses > 0;
}

inline Synapse_type* Record(Element* e, int i) { return SynapseAt(reinterpret_cast<Synchan_type*>(e), i); }

struct DelayOptions {
  RandomSettings random;
  bool add = false;
  int rules = 0;
  bool radial = false;     // delays: distance over velocity
  bool decay = false;      // weights: exponential decay with distance
  double fixed = 0.0;
  double velocity = 0.0;   // m/s
  double rate = 0.0;       // 1/m
  double wmax = 0.0;
  double wmin = 0.0;
};

// Reads the options common to the delay and weight commands. Returns the
// parser status (0 when only positional words remain).
int ParseOptions(int argc, char** argv, const char* usage, bool single, DelayOptions* o, int* randoms) {
  initopt(argc, argv, usage);
  int status;
  *randoms = 0;
  auto number = [single](const char* w) { return single ? static_cast<double>(Atof(w)) : Atod(w); };
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    if (!std::strcmp(Q_optopt, "-fixed")) {
      o->fixed = number(optargv[1]);
      o->radial = o->decay = false;
      ++o->rules;
    } else if (!std::strcmp(Q_optopt, "-radial")) {
      o->velocity = number(optargv[1]);
      o->radial = true;
      ++o->rules;
    } else if (!std::strcmp(Q_optopt, "-decay")) {
      o->rate = number(optargv[1]);
      o->wmax = number(optargv[2]);
      o->wmin = number(optargv[3]);
      o->decay = true;
      ++o->rules;
    } else if (!std::strcmp(Q_optopt, "-add")) {
      o->add = true;
    } else if (!std::strcmp(Q_optopt, "-uniform")) {
      o->random.kind = 1;
      o->random.a = number(optargv[1]);
      o->random.b = 0.0;
      ++*randoms;
    } else if (!std::strcmp(Q_optopt, "-gaussian")) {
      o->random.kind = 2;
      o->random.a = number(optargv[1]);
      o->random.b = number(optargv[2]);
      ++*randoms;
    } else if (!std::strcmp(Q_optopt, "-exponential")) {
      o->random.kind = 3;
      o->random.a = number(optargv[1]);
      o->random.b = number(optargv[2]);
      ++*randoms;
    } else if (!std::strcmp(Q_optopt, "-absoluterandom")) {
      o->random.absolute = 1;
    }
  }
  return status;
}

bool CheckRules(const DelayOptions& o, int randoms) {
  if (o.rules != 1) {
    ReportError("Must have exactly one of -fixed, -radial options.\n");
    return false;
  }
  if (randoms > 1) {
    ReportError("Must have at most one of -uniform, -gaussian, -exponential options.\n");
    return false;
  }
  if (o.radial && !(o.velocity != 0.0)) {
    // Every distance over a zero velocity is infinite (or not a number).
    ReportError("conduction_velocity must not be 0\n");
    return false;
  }
  return true;
}

void Store(Synapse_type* s, float value, bool add) { s->delay = add ? s->delay + value : value; }

void Dot() {
  std::printf(".");
  std::fflush(stdout);
}

void Finish() {
  std::printf("\n");
  OK();
}

}  // namespace

void randomize_value(float* value, const RandomSettings& r) {
  float a = static_cast<float>(r.a), b = static_cast<float>(r.b);
  float d = 0.0f;
  switch (r.kind) {
    case 1:
      d = Q_RNG() * (a + a) - a;
      break;
    case 2: {
      float m = std::fabs(b);
      if (static_cast<double>(m) < 1e-8) return;
      int tries = 0;
      do {
        if (++tries > kMaxRedraws) return;
        d = rangauss(0.0f, a * a);
      } while (std::fabs(d) > m);
      break;
    }
    case 3: {
      // No deviate is ever at most a maximum of 0 or less.
      if (!(b > 0.0f)) return;
      int tries = 0;
      do {
        if (++tries > kMaxRedraws) return;
        float u;
        do {
          u = Q_RNG();
        } while (u == 0.0f);
        d = -std::log(u) * a;
      } while (d > b);
      break;
    }
    default:
      return;
  }
  *value = r.absolute ? *value + d : *value * d + *value;
  if (*value <= 0.0f) *value = 0.0f;
}

void SynDelay(int argc, char** argv) {
  static const char* usage =
      "path delay -add -uniform scale -gaussian stdev maxdev -exponential mid max -absoluterandom";
  DelayOptions o;
  int randoms;
  if (ParseOptions(argc, argv, usage, false, &o, &randoms) != 0 || optargc != 3) {
    printoptusage(argc, argv);
    return;
  }
  if (randoms > 1) {
    ReportError("Must have at most one of -uniform, -gaussian, -exponential options.\n");
    return;
  }
  float delay = static_cast<float>(Atod(optargv[2]));
  ElementList* list = WildcardGetElement(optargv[1], WILDCARD_SKIP_BLOCKED);
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < list->count; ++i) {
    Element* e = list->elements[i];
    if (!CheckClass(e, synchannel) || !HasRecords(e)) continue;
    int n = reinterpret_cast<Synchan_type*>(e)->nsynapses;
    for (int k = 0; k < n; ++k) {
      float value = delay;
      randomize_value(&value, o.random);
      Store(Record(e, k), value, o.add);
    }
  }
  FreeElementList(list);
  Finish();
}

namespace {

const char* kDelayUsage =
    "sourcepath [destpath] -fixed delay -radial conduction_velocity -add -uniform scale -gaussian stdev maxdev "
    "-exponential mid max -absoluterandom";
const char* kDelay2Usage =
    "sourcepath destpath -fixed delay -radial conduction_velocity -add -uniform scale -gaussian stdev maxdev "
    "-exponential mid max -absoluterandom";

// Reads a delay or weight command's options and words (sourcepath and an
// optional destpath; both for the "2" forms, whose numbers are read as
// floats) and checks them against its rules.
bool ReadCommand(int argc, char** argv, const char* usage, bool twoform, bool (*rules)(const DelayOptions&, int),
                 DelayOptions* o) {
  int randoms;
  if (ParseOptions(argc, argv, usage, twoform, o, &randoms) != 0 || optargc < (twoform ? 3 : 2) || optargc > 3) {
    printoptusage(argc, argv);
    return false;
  }
  return rules(*o, randoms);
}

// Every record that a SPIKE message from a source on srcpath fills in a
// synaptic channel (on dstpath, when one is given), handed to f with its
// distance (m) from the source, in the plane or in space when volume; a dot
// per source, then the line end.
template <class F>
void ForTargetRecords(const char* srcpath, const char* dstpath, bool volume, F f) {
  ElementList* sources = WildcardGetElement(srcpath, WILDCARD_SKIP_BLOCKED);
  ElementList* dests = dstpath ? WildcardGetElement(dstpath, WILDCARD_SKIP_BLOCKED) : nullptr;
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < sources->count; ++i) {
    Element* src = sources->elements[i];
    for (Msg* m : MsgsOut(src)) {
      Element* dst = m->dst;
      if (m->type != SPIKE || !CheckClass(dst, synchannel)) continue;
      if (dests && !IsElementInList(dst, dests)) continue;
      if (!HasRecords(dst)) continue;
      int k = SynapseFind(reinterpret_cast<Synchan_type*>(dst), m);
      if (k < 0) continue;
      double dx = static_cast<double>(src->x) - dst->x, dy = static_cast<double>(src->y) - dst->y;
      double dz = volume ? static_cast<double>(src->z) - dst->z : 0.0;
      f(Record(dst, k), std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    Dot();
  }
  FreeElementList(sources);
  FreeElementList(dests);
  Finish();
}

void SetDelays(int argc, char** argv, bool volume) {
  DelayOptions o;
  if (!ReadCommand(argc, argv, kDelayUsage, false, CheckRules, &o)) return;
  ForTargetRecords(optargv[1], optargc == 3 ? optargv[2] : nullptr, volume, [&](auto* record, double distance) {
    float value = static_cast<float>(o.radial ? distance / o.velocity : o.fixed);
    randomize_value(&value, o.random);
    Store(record, value, o.add);
  });
}

// Every SPIKE record of the synaptic channels on dstpath whose source is on
// srcpath, handed to f with the squared distance from its source (in the
// plane, or in space when volume); a dot per channel, then the line end.
template <class F>
void ForSourceRecords(const char* srcpath, const char* dstpath, bool volume, F f) {
  ElementList* sources = WildcardGetElement(srcpath, WILDCARD_SKIP_BLOCKED);
  ElementList* dests = WildcardGetElement(dstpath, WILDCARD_SKIP_BLOCKED);
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < dests->count; ++i) {
    Element* dst = dests->elements[i];
    if (!CheckClass(dst, synchannel)) continue;
    if (HasRecords(dst)) {
      for (int k = 0; k < reinterpret_cast<Synchan_type*>(dst)->nsynapses; ++k) {
        Msg* m = Record(dst, k)->mi;
        if (!m || m->type != SPIKE || !IsElementInList(m->src, sources)) continue;
        Element* src = m->src;
        float dx = src->x - dst->x, dy = src->y - dst->y, dz = volume ? src->z - dst->z : 0.0f;
        f(Record(dst, k), dx * dx + dy * dy + dz * dz);
      }
    }
    Dot();
  }
  FreeElementList(sources);
  FreeElementList(dests);
  Finish();
}

void SetDelays2(int argc, char** argv, bool volume) {
  DelayOptions o;
  if (!ReadCommand(argc, argv, kDelay2Usage, true, CheckRules, &o)) return;
  ForSourceRecords(optargv[1], optargv[2], volume, [&](auto* record, float sum) {
    float value = o.radial ? static_cast<float>(std::sqrt(static_cast<double>(sum)) / o.velocity)
                           : static_cast<float>(o.fixed);
    randomize_value(&value, o.random);
    Store(record, value, o.add);
  });
}

}  // namespace

void PlanarDelay(int argc, char** argv) { SetDelays(argc, argv, false); }
void VolumeDelay(int argc, char** argv) { SetDelays(argc, argv, true); }
void PlanarDelay2(int argc, char** argv) { SetDelays2(argc, argv, false); }
void VolumeDelay2(int argc, char** argv) { SetDelays2(argc, argv, true); }

// ---- weights ------------------------------------------------------------------------------------

namespace {

const char* kWeightUsage =
    "sourcepath [destpath] -fixed weight -decay decay_rate max_weight min_weight -uniform scale -gaussian stdev "
    "maxdev -exponential mid max -absoluterandom";
const char* kWeight2Usage =
    "sourcepath destpath -fixed weight -decay decay_rate max_weight min_weight -uniform scale -gaussian stdev "
    "maxdev -exponential mid max -absoluterandom";

bool CheckWeightRules(const DelayOptions& o, int randoms) {
  if (o.rules != 1) {
    ReportError("Must have exactly one of -fixed, -decay options.\n");
    return false;
  }
  if (randoms > 1) {
    ReportError("Must have at most one of -uniform, -gaussian, -exponential options.\n");
    return false;
  }
  return true;
}

void SetWeights(int argc, char** argv, bool volume) {
  DelayOptions o;
  if (!ReadCommand(argc, argv, kWeightUsage, false, CheckWeightRules, &o)) return;
  ForTargetRecords(optargv[1], optargc == 3 ? optargv[2] : nullptr, volume, [&](auto* record, double distance) {
    float value = static_cast<float>(o.decay ? (o.wmax - o.wmin) * std::exp(-o.rate * distance) + o.wmin : o.fixed);
    randomize_value(&value, o.random);
    record->weight = value;
  });
}

void SetWeights2(int argc, char** argv, bool volume) {
  DelayOptions o;
  if (!ReadCommand(argc, argv, kWeight2Usage, true, CheckWeightRules, &o)) return;
  ForSourceRecords(optargv[1], optargv[2], volume, [&](auto* record, float sum) {
    float value;
    if (o.decay) {
      float span = static_cast<float>(o.wmax) - static_cast<float>(o.wmin);
      value = static_cast<float>(span * std::exp(-o.rate * std::sqrt(static_cast<double>(sum))) + o.wmin);
    } else {
      value = static_cast<float>(o.fixed);
    }
    randomize_value(&value, o.random);
    record->weight = value;
    std::fflush(stdout);
  });
}

}  // namespace

void PlanarWeight(int argc, char** argv) { SetWeights(argc, argv, false); }
void VolumeWeight(int argc, char** argv) { SetWeights(argc, argv, true); }
void PlanarWeight2(int argc, char** argv) { SetWeights2(argc, argv, false); }
void VolumeWeight2(int argc, char** argv) { SetWeights2(argc, argv, true); }

void NormalizeWeights(int argc, char** argv) {
  initopt(argc, argv, "sourcepath targetpath -fixed scale -uniform low high -gaussian mean sd min max");
  int rules = 0, kind = 0;
  double p[4] = {0, 0, 0, 0};
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    int words = 0;
    if (!std::strcmp(Q_optopt, "-fixed")) kind = 1, words = 1;
    else if (!std::strcmp(Q_optopt, "-uniform")) kind = 2, words = 2;
    else if (!std::strcmp(Q_optopt, "-gaussian")) kind = 3, words = 4;
    else continue;
    ++rules;
    for (int w = 0; w < words; ++w) p[w] = Atod(optargv[w + 1]);
  }
  if (status != 0 || optargc != 3) {
    printoptusage(argc, argv);
    return;
  }
  if (rules != 1) {
    ReportError("normalizeweights: must have exactly one of -fixed, -uniform, or -gaussian options.\n");
    return;
  }
  ElementList* sources = WildcardGetElement(optargv[1], WILDCARD_SKIP_BLOCKED);
  ElementList* targets = WildcardGetElement(optargv[2], WILDCARD_SKIP_BLOCKED);
  ClearMarkers(RootElement());
  for (int i = 0; i < sources->count; ++i) sources->elements[i]->flags |= ELEMENT_MARKER;
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < targets->count; ++i) {
    Element* t = targets->elements[i];
    if (!CheckClass(t, synchannel)) {
      ReportError("normalizeweights: object %s is not of class synchannel!\n", t->name ? t->name : "");
      continue;
    }
    float total;
    if (kind == 1) {
      total = static_cast<float>(p[0]);
    } else if (kind == 2) {
      float low = static_cast<float>(p[0]), high = static_cast<float>(p[1]);
      total = low + Q_RNG() * (high - low);
    } else {
      float sd = static_cast<float>(p[1]);
      total = rangauss(static_cast<float>(p[0]), sd * sd);
      // The total is kept within min and max when they make a range.
      if (p[2] <= p[3]) total = std::fmin(std::fmax(total, static_cast<float>(p[2])), static_cast<float>(p[3]));
    }
    if (total < 0.0f) total = 0.0f;
    if (!HasRecords(t)) continue;
    auto* c = reinterpret_cast<Synchan_type*>(t);
    double sum = 0.0;
    bool any = false;
    for (int k = 0; k < c->nsynapses; ++k) {
      Msg* m = Record(t, k)->mi;
      if (m && m->type == SPIKE && (m->src->flags & ELEMENT_MARKER)) {
        sum += Record(t, k)->weight;
        any = true;
      }
    }
    if (!any) continue;
    if (!(sum != 0.0) || !std::isfinite(sum)) {
      // Weights that sum to 0 have no scale to keep: they stay as they are.
      ReportWarning("normalizeweights: the weights of %s from the sources sum to %g; left as they are\n",
                    Pathname(t), sum);
      continue;
    }
    for (int k = 0; k < c->nsynapses; ++k) {
      Msg* m = Record(t, k)->mi;
      if (m && m->type == SPIKE && (m->src->flags & ELEMENT_MARKER))
        Record(t, k)->weight = static_cast<float>(Record(t, k)->weight / sum * total);
    }
  }
  FreeElementList(sources);
  FreeElementList(targets);
}

// ---- afferent delays and weights ------------------------------------------------------------------
// An afferent fibre enters the sheet along a line through the origin at an
// angle (degrees) to the x axis and sends collaterals to the channels:
// seen from a channel at (x, y), the fibre runs a distance x - m along its
// main axis and then sqrt(y^2 + m^2) along the collateral, with m =
// min(x, y / tan(angle)).

namespace {

// Calls visit(record) for every synapse record that a SPIKE message of the
// element feeds, in outgoing-chain order.
template <typename Visit>
void ForEachFedRecord(Element* src, int synchannel, Visit visit) {
  for (Msg* m : MsgsOut(src)) {
    Element* dst = m->dst;
    if (m->type != SPIKE || !CheckClass(dst, synchannel) || !HasRecords(dst)) continue;
    int k = SynapseFind(reinterpret_cast<Synchan_type*>(dst), m);
    if (k >= 0) visit(dst, Record(dst, k));
  }
}

// The main-axis share m of a channel at (x, y); a fibre along the x axis
// (tangent 0) gives m = x.
double MainAxisShare(double x, double y, double tangent) { return std::fmin(x, y / tangent); }

struct VelocityRule {
  int kind = 0;  // 0 none, 1 fixed, 2 uniform, 3 Gaussian
  double v = 0.0;     // m/s
  double low = 0.0;   // m/s
  double high = 0.0;  // m/s
  double mean = 0.0;  // m/s
  double sd = 0.0;    // m/s
};

// A velocity by the rule; false when no Gaussian draw within its range came
// up (reported).
bool DrawVelocity(const VelocityRule& r, double* v) {
  switch (r.kind) {
    case 1:
      *v = r.v;
      return true;
    case 2:
      *v = r.low + Q_RNG() * (r.high - r.low);
      return true;
    default: {
      float mean = static_cast<float>(r.mean), sd = static_cast<float>(r.sd);
      for (int tries = 0; tries < kMaxRedraws; ++tries) {
        double d = rangauss(mean, sd * sd);
        if (d >= r.low && d <= r.high) {
          *v = d;
          return true;
        }
      }
      ReportError("no velocity drawn within %e to %e\n", r.low, r.high);
      return false;
    }
  }
}

}  // namespace

int AfferentDelay(int argc, char** argv) {
  auto usage = [&]() {
    ReportError(
        "usage: %s path angle [-vx vx][-uniformvx low high][-gaussianvx mean sd low high]\n"
        "[-vy vy][-uniformvy low high][-gaussianvy mean sd low high]\n",
        argv[0]);
    return 0;
  };
  if (argc < 4) return usage();
  static const struct {
    const char* name;
    int axis, kind, words;
  } kRules[] = {{"-vx", 0, 1, 1}, {"-uniformvx", 0, 2, 2}, {"-gaussianvx", 0, 3, 4},
                {"-vy", 1, 1, 1}, {"-uniformvy", 1, 2, 2}, {"-gaussianvy", 1, 3, 4}};
  VelocityRule rules[2];
  for (int w = 3; w < argc;) {
    const char* word = argv[w];
    const auto* rule = std::find_if(std::begin(kRules), std::end(kRules),
                                    [word](const auto& r) { return !std::strcmp(r.name, word); });
    if (rule == std::end(kRules)) {
      ReportError("%s : invalid option '%s'\n", argv[0], word);
      return 0;
    }
    // The option's numbers must all be there.
    if (w + rule->words >= argc) return usage();
    VelocityRule& r = rules[rule->axis];
    r = VelocityRule{};
    r.kind = rule->kind;
    if (r.kind == 1) {
      r.v = Atod(argv[w + 1]);
      if (r.v <= 0.0) {
        if (rule->axis == 0) ReportError("illegal velocity vx = %e\n", r.v);
        else ReportError("illegal velocity vy = %e\n", r.v);
        return 0;
      }
    } else {
      if (r.kind == 3) {
        r.mean = Atod(argv[w + 1]);
        r.sd = Atod(argv[w + 2]);
      }
      r.low = Atod(argv[w + rule->words - 1]);
      r.high = Atod(argv[w + rule->words]);
      // A Gaussian range with low above high holds no draw at all.
      if (r.low <= 0.0 || r.high <= 0.0 || (r.kind == 3 && r.low > r.high)) {
        ReportError("illegal velocity range = %e to %e\n", r.low, r.high);
        return 0;
      }
    }
    w += rule->words + 1;
  }
  if (!rules[0].kind || !rules[1].kind) {
    ReportError("incomplete specification of afferent velocity parameters\n");
    return 0;
  }
  double tangent = std::tan(Atod(argv[2]) * 2.0 * std::numbers::pi / 360.0);
  ElementList* list = WildcardGetElement(argv[1], WILDCARD_SKIP_BLOCKED);
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < list->count; ++i) {
    double vx, vy;
    if (!DrawVelocity(rules[0], &vx) || !DrawVelocity(rules[1], &vy)) {
      FreeElementList(list);
      return 0;
    }
    ForEachFedRecord(list->elements[i], synchannel, [&](Element* dst, Synapse_type* s) {
      double x = dst->x, y = dst->y;
      double m = MainAxisShare(x, y, tangent);
      s->delay = static_cast<float>((x - m) / vx + std::sqrt(y * y + m * m) / vy);
    });
    Dot();
  }
  FreeElementList(list);
  Finish();
  return 1;
}

int AfferentWeight(int argc, char** argv) {
  if (argc < 6) {
    ReportError("usage: %s path angle scale mainrate collrate [minval]\n", argv[0]);
    return 0;
  }
  double tangent = std::tan(Atod(argv[2]) * 2.0 * std::numbers::pi / 360.0);
  float scale = Atof(argv[3]), mainrate = Atof(argv[4]), collrate = Atof(argv[5]);
  float minval = argc > 6 ? Atof(argv[6]) : 0.0f;
  ElementList* list = WildcardGetElement(argv[1], WILDCARD_SKIP_BLOCKED);
  int synchannel = ClassID("synchannel");
  for (int i = 0; i < list->count; ++i) {
    ForEachFedRecord(list->elements[i], synchannel, [&](Element* dst, Synapse_type* s) {
      float x = dst->x, y = dst->y;
      float m = static_cast<float>(MainAxisShare(x, y, tangent));
      float main_factor = std::exp(mainrate * (x - m));
      float collateral = std::sqrt(y * y + m * m);
      float coll_factor = std::exp(collrate * collateral);
      s->weight = minval + (scale - minval) * main_factor * coll_factor;
    });
    Dot();
  }
  FreeElementList(list);
  Finish();
  return 1;
}

float ExponentialSum(int argc, char** argv) {
  initopt(argc, argv, "path rate maxvalue minvalue x y");
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
  }
  if (status != 0) {
    printoptusage(argc, argv);
    return 0.0f;
  }
  double rate = Atod(optargv[2]), maxvalue = Atod(optargv[3]), minvalue = Atod(optargv[4]);
  double x0 = Atod(optargv[5]), y0 = Atod(optargv[6]);
  ElementList* list = WildcardGetElement(optargv[1], WILDCARD_SKIP_BLOCKED);
  double sum = 0.0;
  for (int i = 0; i < list->count; ++i) {
    Element* e = list->elements[i];
    double dx = e->x - x0, dy = e->y - y0;
    sum += std::exp(rate * std::sqrt(dx * dx + dy * dy)) * (maxvalue - minvalue) + minvalue;
  }
  FreeElementList(list);
  return static_cast<float>(sum);
}
