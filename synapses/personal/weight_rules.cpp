// The projection weight and delay rules: exponential and Gaussian fall-off
// with distance, delays proportional to distance, the afferent-fibre delays
// and weights, scaling, normalisation of the weight each target receives,
// and two commands over element fields (expsum, setspatialfield).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/projection.h"
#include "kernel/random.h"
#include "kernel/wildcard.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "synapses/personal/personal.h"

namespace {

// Turns the positions of elements into connection weights, delays and field values. Most rules
// parse their arguments, then hand a lambda to ForEachProjection, which finds the projections
// while the lambda walks their connections and writes the records in place; normalisation and the
// two field commands walk their own element lists. Random parameters are gathered in a RandomValue
// during parsing and drawn later, so a bad command line is rejected before anything is edited. The
// option parser shares optargv between an option's words and the positional ones, so it must be
// read at the right moment.
constexpr double kPi = 3.14159265358979323846;

// A value drawn once per projection (or per target).
struct RandomValue {
  enum Kind { NONE, FIXED, UNIFORM, GAUSSIAN, EXPONENTIAL } kind = NONE;
  double a = 0;  // fixed value, low, or mean
  double b = 0;  // high, or sd
  double lower = 0;
  double upper = 0;
  bool bounded = false;

  double Draw() const {
    switch (kind) {
      case FIXED:
        return a;
      case UNIFORM:
        return Q_RNG() * (b - a) + a;
      case EXPONENTIAL:
        // Here a and b bound the argument of the logarithm, not the result: with a = 0.1 and b =
        // 1, a raw value of 0.5 gives -ln(0.55) = 0.598. An argument above 1 gives a negative
        // draw.
        return -std::log(Q_RNG() * (b - a) + a);
      case GAUSSIAN: {
        // b is a standard deviation, and rangauss is handed its square. Values outside the bounds
        // are drawn again rather than clamped, so no draws pile up at the limits.
        double v = rangauss(static_cast<float>(a), static_cast<float>(b * b));
        while (bounded && (v < lower || v > upper)) v = rangauss(static_cast<float>(a), static_cast<float>(b * b));
        return v;
      }
      default:
        return 0;
    }
  }
};

// Bounds that no draw can meet would make the Gaussian draw loop for ever.
bool BoundsUsable(const RandomValue& v, const char* command) {
  if (v.kind == RandomValue::GAUSSIAN && v.bounded && v.lower > v.upper) {
    ReportError("%s: the lower bound %g lies above the upper bound %g\n", command, v.lower, v.upper);
    return false;
  }
  return true;
}

double PlanarDistance(const Element* a, const Element* b) {
  // The cast makes the subtraction run in double, before any rounding to float.
  double dx = static_cast<double>(a->x) - b->x;
  double dy = static_cast<double>(a->y) - b->y;
  return std::sqrt(dx * dx + dy * dy);
}

double DistanceFrom(const Element* a, double x, double y) {
  double dx = a->x - x;
  double dy = a->y - y;
  return std::sqrt(dx * dx + dy * dy);
}

// Owns the list from WildcardGetElement and frees it on every way out of a command, early returns
// included. Copying is deleted because two holders would free the same list. A null list counts as
// empty, so index only below count().
struct ListHolder {
  ElementList* list;
  explicit ListHolder(ElementList* l) : list(l) {}
  ~ListHolder() { FreeElementList(list); }
  ListHolder(const ListHolder&) = delete;
  ListHolder& operator=(const ListHolder&) = delete;
  int count() const { return list ? list->count : 0; }
  Element* operator[](int i) const { return list->elements[i]; }
};

// Must hold before an element is cast to Projection, since the static_cast itself checks nothing.
bool IsProjection(Element* e) { return CheckClass(e, ClassID("projection")) != 0; }

// Calls edit(projection) for each projection of the path (blocked elements
// left out), a dot after each; other elements are skipped with a warning,
// as they have no connection list.
template <class F>
void ForEachProjection(const char* path, F edit) {
  ListHolder list(WildcardGetElement(path, 1));
  for (int i = 0; i < list.count(); ++i) {
    Element* e = list[i];
    if (!IsProjection(e)) {
      ReportWarning("'%s' is not a projection\n", Pathname(e));
      continue;
    }
    edit(static_cast<Projection*>(e));
    std::printf(".");
    // The dot ends no line, so without the flush a buffered stdout could hold the progress back
    // until the end.
    std::fflush(stdout);
  }
  std::printf("\n");
}

int ExpWeightFrom(int argc, char** argv, bool from_origin) {
  if (!parse_plain(argc, argv, "path rate maxvalue minvalue")) return 0;
  std::string path = optargv[1];
  double rate = Atof(optargv[2]);
  double maxvalue = Atof(optargv[3]);
  double minvalue = Atof(optargv[4]);
  ForEachProjection(path.c_str(), [&](Projection* p) {
    for (Connection* c = p->connection; c; c = c->next) {
      if (!c->target) continue;
      double d = from_origin ? DistanceFrom(c->target, 0, 0) : PlanarDistance(p, c->target);
      // The sign of rate is used as given, so a fall-off needs a negative one; the weight then
      // runs from maxvalue at d = 0 towards minvalue. With rate -0.5, d = 2, maxvalue 1 and
      // minvalue 0.2 it is 0.368 * 0.8 + 0.2 = 0.494.
      c->weight = static_cast<float>(std::exp(rate * d) * (maxvalue - minvalue) + minvalue);
    }
  });
  OK();
  return 1;
}

void BothRequired(int argc, char** argv, const char* text) {
  printoptusage(argc, argv);
  std::printf("\n%s\n", text);
}

}  // namespace

void ExpWeight(int argc, char** argv) { ExpWeightFrom(argc, argv, false); }

int AbsExpWeight(int argc, char** argv) { return ExpWeightFrom(argc, argv, true); }

int GaussianWeight(int argc, char** argv) {
  if (argc - 1 < 3) {
    std::printf("usage: %s path sigma maxval minval\n", argv[0]);
    return 0;
  }
  double sigma = Atof(argv[2]);
  double maxval = Atof(argv[3]);
  double minval = argc > 4 ? Atof(argv[4]) : 0.0;
  ForEachProjection(argv[1], [&](Projection* p) {
    for (Connection* c = p->connection; c; c = c->next) {
      if (!c->target) continue;
      double d = PlanarDistance(p, c->target);
      // With sigma 2, d = 2, maxval 1 and minval 0 this is exp(-4/8) = 0.607.
      c->weight = static_cast<float>(std::exp(d * d / (-2.0 * sigma * sigma)) * (maxval - minval) + minval);
    }
  });
  OK();
  return 1;
}

void ScaleWeight(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path scale")) return;
  std::string path = optargv[1];
  float scale = Atof(optargv[2]);
  ForEachProjection(path.c_str(), [&](Projection* p) {
    // The factor does not depend on position, so connections without a target are scaled too.
    for (Connection* c = p->connection; c; c = c->next) c->weight *= scale;
  });
  OK();
}

void RadialDelay(int argc, char** argv) {
  initopt(argc, argv,
          "path [scale] -uniform low high -gaussian mean sd lower upper -exponential low high");
  RandomValue v;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    RandomValue o;
    // Inside the loop optargv holds the words of the current option; once Q_getopt stops returning
    // OPT_OPTION it holds the positional arguments.
    if (!std::strcmp(Q_optopt, "-uniform")) {
      o.kind = RandomValue::UNIFORM;
    } else if (!std::strcmp(Q_optopt, "-gaussian")) {
      o.kind = RandomValue::GAUSSIAN;
      o.bounded = true;
      o.lower = Atof(optargv[3]);
      o.upper = Atof(optargv[4]);
    } else {
      o.kind = RandomValue::EXPONENTIAL;
    }
    o.a = Atof(optargv[1]);
    o.b = Atof(optargv[2]);
    // Replaces the whole record, so the last option wins and bounds from an earlier -gaussian do
    // not linger.
    v = o;
  }
  const char* text = "Either scale or one of the command options must be given.";
  // optargc counts the command word, so 3 means that path and scale were given. The two sides are
  // equal when both or neither of scale and an option are present, and both cases are refused.
  if (status < 0 || optargc > 3 || (optargc == 3) == (v.kind != RandomValue::NONE)) {
    BothRequired(argc, argv, text);
    return;
  }
  if (optargc == 3) {
    v.kind = RandomValue::FIXED;
    v.a = Atof(optargv[2]);
  }
  if (!BoundsUsable(v, argv[0])) return;
  std::string path = optargv[1];
  ForEachProjection(path.c_str(), [&](Projection* p) {
    double factor = v.Draw();
    // A Gaussian or exponential draw can be negative; the delays of that projection then become 0.
    if (factor <= 0) factor = 0;
    for (Connection* c = p->connection; c; c = c->next)
      if (c->target) c->delay = static_cast<float>(PlanarDistance(p, c->target) * factor);
  });
  OK();
}

void AffDelay(int argc, char** argv) {
  if (argc - 1 < 3) {
    ReportError(
        "usage: %s path angle vx vy\n"
        "usage: %s path [-vx vx][-uniformvx low high][-gaussianvx mean sd low high][-expvx low high]\n"
        "[-vy vy][-uniformvy low high][-gaussianvy mean sd low high][-expvy low high]\n",
        argv[0], argv[0]);
    return;
  }
  // t is the slope of a line through the origin at the given angle in degrees.
  float t = static_cast<float>(std::tan(Atof(argv[2]) * 2.0 * kPi / 360.0));
  RandomValue vel[2];  // vx, vy
  int i = 3;
  // A word past the end of the line reads as 0.
  auto word = [&](int k) -> double { return k < argc ? Atof(argv[k]) : 0.0; };
  while (i < argc) {
    const char* option = argv[i];
    int axis = -1;
    const char* suffix = nullptr;
    size_t len = std::strlen(option);
    // Splits the option into a distribution and an axis: "-gaussianvx" gives base "-gaussian" and
    // axis 0, "-vy" gives base "-" and axis 1.
    if (len >= 2 && (!std::strcmp(option + len - 2, "vx") || !std::strcmp(option + len - 2, "vy"))) {
      axis = option[len - 1] == 'x' ? 0 : 1;
      suffix = option + len - 2;
    }
    std::string base = suffix ? std::string(option, static_cast<size_t>(suffix - option)) : std::string();
    RandomValue o;
    int words = 0;
    if (axis >= 0 && base == "-") {
      o.kind = RandomValue::FIXED;
      o.a = word(i + 1);
      words = 1;
      // Written as a negated test so that NaN is refused along with 0, negative values and a
      // missing word.
      if (!(o.a > 0)) {
        ReportError("illegal velocity %s = %e\n", axis == 0 ? "vx" : "vy", o.a);
        return;
      }
    } else if (axis >= 0 && (base == "-uniform" || base == "-exp" || base == "-gaussian")) {
      if (base == "-gaussian") {
        o.kind = RandomValue::GAUSSIAN;
        o.a = word(i + 1);
        o.b = word(i + 2);
        o.lower = word(i + 3);
        o.upper = word(i + 4);
        o.bounded = true;
        words = 4;
      } else {
        o.kind = base == "-uniform" ? RandomValue::UNIFORM : RandomValue::EXPONENTIAL;
        o.a = word(i + 1);
        o.b = word(i + 2);
        words = 2;
      }
      // For the Gaussian the cut-off bounds are tested, not mean and sd: redrawing keeps each
      // value within them, so positive bounds mean a positive velocity.
      double low = base == "-gaussian" ? o.lower : o.a;
      double high = base == "-gaussian" ? o.upper : o.b;
      if (!(low > 0 && high > 0)) {
        ReportError("illegal velocity range = %e to %e\n", low, high);
        return;
      }
    } else {
      ReportError("%s : invalid option '%s'\n", argv[0], option);
      return;
    }
    if (!BoundsUsable(o, argv[0])) return;
    vel[axis] = o;
    // Steps over the option and its words: 2 places for -vx, 3 for -uniformvx, 5 for -gaussianvx.
    i += 1 + words;
  }
  if (vel[0].kind == RandomValue::NONE || vel[1].kind == RandomValue::NONE) {
    ReportError("incomplete specification of afferent velocity parameters\n");
    return;
  }
  ForEachProjection(argv[1], [&](Projection* p) {
    // Drawn once here, so all connections of a projection share the same pair of velocities.
    double vx = vel[0].Draw();
    double vy = vel[1].Draw();
    if (vx <= 0) vx = 0;
    if (vy <= 0) vy = 0;
    for (Connection* c = p->connection; c; c = c->next) {
      if (!c->target) continue;
      double x = c->target->x;
      double y = c->target->y;
      // x0 is where the line of slope t reaches the target's height y, but never beyond the
      // target's own x. The path runs from the origin to (x0, y) at vy, then along x at vx. At 45
      // degrees a target at (3, 1) has x0 = 1, so with vx = 2 and vy = 1 the delay is 2/2 + 1.414
      // = 2.414.
      double x0 = std::fmin(x, y / t);
      c->delay = static_cast<float>((x - x0) / vx + std::sqrt(y * y + x0 * x0) / vy);
    }
  });
  OK();
}

void AffWeight(int argc, char** argv) {
  if (argc - 1 < 5) {
    ReportError("usage: %s path angle scale mainrate collrate [minval]\n", argv[0]);
    return;
  }
  float t = static_cast<float>(std::tan(Atof(argv[2]) * 2.0 * kPi / 360.0));
  double scale = Atof(argv[3]);
  double mainrate = Atof(argv[4]);
  double collrate = Atof(argv[5]);
  double minval = argc > 6 ? Atof(argv[6]) : 0.0;
  ForEachProjection(argv[1], [&](Projection* p) {
    for (Connection* c = p->connection; c; c = c->next) {
      if (!c->target) continue;
      double x = c->target->x;
      double y = c->target->y;
      double x0 = std::fmin(x, y / t);
      double r = std::sqrt(y * y + x0 * x0);
      // Uses the same two-part path as AffDelay: mainrate acts on the stretch along x, collrate on
      // the slanted one. minval is taken off before the second factor and added back, so only the
      // part above it decays. For the target at (3, 1) and 45 degrees, mainrate -0.5, collrate -1,
      // scale 1 and minval 0 give 0.368 * 0.243 = 0.089.
      float w1 = static_cast<float>(std::exp(mainrate * (x - x0)) * (scale - minval) + minval);
      c->weight = static_cast<float>((w1 - minval) * std::exp(collrate * r) + minval);
    }
  });
  OK();
}

float ExpSum(int argc, char** argv) {
  if (!parse_plain(argc, argv, "path rate maxvalue minvalue x y")) return 0.0f;
  std::string path = optargv[1];
  double rate = Atof(optargv[2]);
  double maxvalue = Atof(optargv[3]);
  double minvalue = Atof(optargv[4]);
  double x = Atof(optargv[5]);
  double y = Atof(optargv[6]);
  ListHolder list(WildcardGetElement(path.c_str(), 1));
  float sum = 0.0f;
  for (int i = 0; i < list.count(); ++i) {
    double d = DistanceFrom(list[i], x, y);
    // minvalue is added once per element, so with a negative rate n distant elements sum to about
    // n * minvalue.
    sum += static_cast<float>(std::exp(rate * d) * (maxvalue - minvalue) + minvalue);
  }
  return sum;
}

void SpatialDistField(int argc, char** argv) {
  initopt(argc, argv, "path field maxvalue minvalue x y z -gaussian sigma -exponential lambda");
  bool gaussian = false;
  bool chosen = false;
  double parameter = 0;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    gaussian = !std::strcmp(Q_optopt, "-gaussian");
    parameter = Atof(optargv[1]);
    chosen = true;
  }
  if (status < 0 || !chosen) {
    BothRequired(argc, argv, "One of the command options must be given.");
    return;
  }
  std::string path = optargv[1];
  std::string field = optargv[2];
  double maxvalue = Atof(optargv[3]);
  double minvalue = Atof(optargv[4]);
  double x = Atof(optargv[5]);
  double y = Atof(optargv[6]);
  float two_sigma2 = static_cast<float>(2.0 * parameter * parameter);
  ListHolder list(WildcardGetElement(path.c_str(), 1));
  for (int i = 0; i < list.count(); ++i) {
    double d = DistanceFrom(list[i], x, y);
    // Unlike the rate of expweight, lambda is a length that divides d, so a positive value gives
    // the fall-off.
    double f = gaussian ? std::exp(-d * d / two_sigma2) : std::exp(-d / parameter);
    char text[64];
    // SetElement takes the value as text; %e keeps seven significant digits.
    std::snprintf(text, sizeof text, "%e", f * (maxvalue - minvalue) + minvalue);
    SetElement(list[i], field.c_str(), text);
  }
  OK();
}

void do_NormalizeSynapses(int argc, char** argv) {
  initopt(argc, argv,
          "source-path target-path -scale s -uniform low high -gaussian mean sd -exponential low high");
  RandomValue total;
  int status;
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    RandomValue o;
    if (!std::strcmp(Q_optopt, "-scale")) {
      o.kind = RandomValue::FIXED;
      o.a = Atof(optargv[1]);
    } else {
      o.kind = !std::strcmp(Q_optopt, "-uniform")    ? RandomValue::UNIFORM
               : !std::strcmp(Q_optopt, "-gaussian") ? RandomValue::GAUSSIAN
                                                     : RandomValue::EXPONENTIAL;
      o.a = Atof(optargv[1]);
      o.b = Atof(optargv[2]);
    }
    total = o;
  }
  if (status < 0 || total.kind == RandomValue::NONE) {
    BothRequired(argc, argv, "One of the command options must be given.");
    return;
  }
  ListHolder sources(WildcardGetElement(optargv[1], 1));
  ListHolder targets(WildcardGetElement(optargv[2], 1));
  struct Budget {
    double sum = 0;
    double total = 0;
  };
  std::unordered_map<Element*, Budget> budget;
  // Old marks must go first, or elements outside the target path would pass the marked test below.
  ClearMarkers(RootElement());
  for (int i = 0; i < targets.count(); ++i) {
    Element* t = targets[i];
    t->flags = static_cast<short>(t->flags | ELEMENT_MARKER);
    double T = total.Draw();
    // A negative draw becomes a total of 0, which sets that target's weights to 0 instead of
    // flipping their signs.
    budget[t] = Budget{0, T < 0 ? 0 : T};
  }
  // Testing the flag first also keeps budget[...] from inserting entries for elements that are not
  // targets.
  auto marked = [](const Element* e) { return e && (e->flags & ELEMENT_MARKER); };
  for (int i = 0; i < sources.count(); ++i) {
    Element* s = sources[i];
    if (!IsProjection(s)) {
      // Returning in this summing pass leaves every weight as it was, and the scaling pass can
      // rely on all sources being projections.
      ReportError("'%s' is not a projection\n", Pathname(s));
      return;
    }
    for (Connection* c = static_cast<Projection*>(s)->connection; c; c = c->next)
      if (marked(c->target)) budget[c->target].sum += c->weight;
  }
  // Scaling waits until all sources are summed, because a target may be fed by several
  // projections.
  for (int i = 0; i < sources.count(); ++i) {
    for (Connection* c = static_cast<Projection*>(sources[i])->connection; c; c = c->next) {
      if (!marked(c->target)) continue;
      const Budget& b = budget[c->target];
      // Weights 1 and 3 into a target with total 2 have the sum 4 and become 0.5 and 1.5. A target
      // whose sum is 0 or negative keeps its weights, which also avoids a division by 0.
      if (b.sum > 0) c->weight = static_cast<float>(c->weight * b.total / b.sum);
    }
  }
}
