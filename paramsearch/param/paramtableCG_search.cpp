// paramtableCG: conjugate-gradient search. Each gradient is estimated one
// parameter at a time by Ridders' extrapolation of central differences,
// then the match is minimised along the Polak-Ribiere direction by
// golden-ratio bracketing and Brent's method. The script runs every
// simulation, so the gradient, the bracketing and Brent's method are state
// machines that resume on each UPDATE_PARAMS.
#include <cmath>
#include <unordered_map>

#include "paramsearch/param/paramtableCG_search.h"
#include "shell/errors.h"

namespace paramcg {

// Entries are keyed by element address and made with zeroed values the first time StageOf asks for
// them. References into an unordered_map stay valid when it grows, so a stage may hold its Stages&
// while other entries are added.
std::unordered_map<const CG*, Stages> stages;

constexpr double kGold = 1.618033988749895;
constexpr double kGoldLimit = 100.0;  // farthest parabolic extrapolation, in bracket widths
// Floor for the parabola's denominator in BracketTest, which would be 0 when the three points lie
// on a straight line.
constexpr double kTiny = 1e-20;
constexpr double kCGold = 0.38196601125010515;  // 2 - golden ratio
constexpr double kZeps = 1e-10;                 // absolute tolerance of Brent's method
constexpr int kBrentMaxIter = 100;

enum : int { kAccept = 1001, kRetry = 1002, kAcceptWithWarning = 1003 };
// Each state tells which trial point the next incoming match belongs to. The value must therefore
// be set together with the point it describes, before the simulation runs.
enum : short {
  kBracketStart = 1001,
  kBracketAtC = 1002,
  kBracketInside = 1003,
  kBracketStep = 1004,
  kBracketBeyond = 1005,
  kBracketGolden = 1006,
  kBrentStart = 1007,
  kBrentStep = 1008,
};

static Stages& StageOf(const CG* t) { return stages[t]; }

// ---- coordinates ----

void set_next_point(CG* t) {
  for (int i = 0; i < t->num_params; ++i)
    t->current[i] = t->type[i] ? std::exp(t->realcurrent[i]) : t->realcurrent[i];
}

static void PlacePoint(CG* t, double distance) {
  for (int i = 0; i < t->num_params; ++i) {
    // Distances count from linemin_origin, not from the last trial, so successive trials do not
    // add up. With origin 2 and dir -3, distance 0.01 gives 1.97 before the range adjustment.
    double x = t->search[i] ? t->linemin_origin[i] + distance * t->dir[i] : t->linemin_origin[i];
    t->realcurrent[i] = adjust_to_range(x, t->realmin[i], t->realmax[i]);
  }
}

// ---- derivative stage ----

static void init_derivative(CG* t, int reset) {
  for (int r = 0; r < kTableau; ++r)
    for (int c = 0; c < kTableau; ++c) t->deriv_matrix[r][c] = 0.0;
  int k = t->deriv_index;
  // The centre is taken from realcurrent, so the caller must have put the parameter back there
  // before starting or retrying.
  t->orig_param = t->realcurrent[k];
  t->h = t->h_init;
  t->realcurrent[k] = t->orig_param + t->h;
  // State 1 expects the match of the point at centre + h, which the line above has just placed.
  t->deriv_state = 1;
  // A retry passes reset 0 and keeps the count, so the limit in check_derivative covers all tries
  // for one parameter together.
  if (reset) t->deriv_count = 0;
}

// One simulation's worth of the derivative of parameter deriv_index. Mode 0:
// 0 with the next probe in *probe (named is set), or 1 when finished with
// the estimate in *d and its error in *e. Mode 1 writes and mode 2 reads the
// stage's values; both give 0.
int do_derivative(CG* t, double m, int mode, StateWriter* out, StateReader* in, bool* named, double* probe, double* d,
                  double* e) {
  Stages& s = StageOf(t);
  if (mode == 1) {
    out->put(s.i);
    out->put(s.hval);
    out->put(s.lval);
    out->put(s.err_est);
    out->put(s.answer);
    return 0;
  }
  if (mode == 2) {
    // The reads must follow the order of the writes under mode 1; the chain stops at the first
    // value that cannot be read.
    bool ok = in->get(&s.i) && in->get(&s.hval) && in->get(&s.lval) && in->get(&s.err_est) && in->get(&s.answer);
    return ok ? 0 : -1;
  }
  *named = false;
  double c = t->deriv_h_decrease[t->deriv_index];
  double** T = t->deriv_matrix;
  switch (t->deriv_state) {
    case 1:
      s.hval = m;
      // The start value is huge so that the first extrapolated entry replaces it and sets answer.
      s.err_est = 1e30;
      *probe = t->orig_param - t->h;
      *named = true;
      t->deriv_state = 2;
      return 0;
    case 2:
      s.lval = m;
      // This is the central difference: matches 1.2 and 0.8 at h = 0.1 give 0.4 / 0.2 = 2. It must
      // be formed before h is reduced, since both probes used the present h.
      T[0][0] = (s.hval - s.lval) / (2.0 * t->h);
      s.i = 1;
      t->h /= c;
      *probe = t->orig_param + t->h;
      *named = true;
      t->deriv_state = 3;
      return 0;
    case 3:
    case 4:
      // Only a damaged state file puts the column outside the tableau.
      if (s.i < 1 || s.i >= kTableau) {
        ParamError("paramtableCG: do_derivative: column %d is outside the tableau\n", s.i);
        return 0;
      }
      break;
    default:
      ParamError("paramtableCG: do_derivative: unknown state %d\n", t->deriv_state);
      return 0;
  }
  // The upper probe's match is only stored here; the column is computed in state 4, once the lower
  // probe at the same h has been run.
  if (t->deriv_state == 3) {
    s.hval = m;
    *probe = t->orig_param - t->h;
    *named = true;
    t->deriv_state = 4;
    return 0;
  }
  int i = s.i;
  s.lval = m;
  T[0][i] = (s.hval - s.lval) / (2.0 * t->h);
  // The error of a central difference runs in even powers of h, so each row down removes one more
  // power with a weight c * c times larger. With c = 2, entries 2.4 and then 2.1 extrapolate to
  // (2.1 * 4 - 2.4) / 3 = 2.0.
  double f = c * c;
  for (int j = 1; j <= i; ++j) {
    T[j][i] = (T[j - 1][i] * f - T[j - 1][i - 1]) / (f - 1.0);
    f *= c * c;
    // The error of an entry is its larger distance from the two entries it was built from: for 2.0
    // made from 2.1 and 2.4 that is 0.4. The answer is the entry with the smallest such error in
    // the whole tableau, not the last one.
    double errt = std::fmax(std::fabs(T[j][i] - T[j - 1][i]), std::fabs(T[j][i] - T[j - 1][i - 1]));
    if (errt < s.err_est) {
      s.err_est = errt;
      s.answer = T[j][i];
    }
  }
  // Stops when the newest diagonal entry has moved by at least twice the best error, as smaller
  // steps then no longer help, or when the tableau is full. The column advances only if the first
  // test fails. Ten columns of two probes bound one try at 20 simulations.
  if (std::fabs(T[i][i] - T[i - 1][i - 1]) >= 2.0 * s.err_est || ++s.i == kTableau) {
    *d = s.answer;
    *e = s.err_est;
    return 1;
  }
  t->h /= c;
  *probe = t->orig_param + t->h;
  *named = true;
  t->deriv_state = 3;
  return 0;
}

// Judges a finished estimate by its size, its step and its relative error; count is the number of
// simulations spent on this parameter, retries included.
static int check_derivative(int count, double d, double e, double h, double h_min) {
  // A derivative this close to 0 is taken as it is, since its relative error could stay large
  // however often it was retried.
  if (std::fabs(d) < 0.001 && std::fabs(e) < 0.001) return kAccept;
  if (h < h_min) {
    if (IsSilent() <= 0)
      std::printf("paramtableCG: check_derivative: Accepting derivative %f with error %f for step size %f.\n", d, e,
                  h);
    return kAccept;
  }
  // An error above a fifth of the derivative asks for another try: d = 0.5 with e = 0.15 gives
  // 0.3. From 40 simulations on, the estimate is taken with a warning instead. A d of 0 makes the
  // ratio infinite, which also counts as too large.
  if (std::fabs(e / d) > 0.2) return count < 40 ? kRetry : kAcceptWithWarning;
  return kAccept;
}

// ---- gradient ----

static int init_gradient(CG* t) {
  int k = 0;
  while (k < t->num_params && !t->search[k]) ++k;
  if (k >= t->num_params) {
    ParamError("paramtableCG: init_gradient: must have at least one searchable parameter!");
    return 0;
  }
  t->deriv_index = k;
  t->h_init = t->deriv_h_init[k];
  init_derivative(t, 1);
  return 1;
}

// Takes the match of the probe placed last and either places the next one in realcurrent (0) or
// reports that every searched parameter has its derivative (1).
static int do_gradient(CG* t, double m) {
  ++t->deriv_count;
  bool named = false;
  double probe = 0.0, d = 0.0, e = 0.0;
  int k = t->deriv_index;
  if (do_derivative(t, m, 0, nullptr, nullptr, &named, &probe, &d, &e) == 0) {
    // After an error in do_derivative named stays false, and the coordinate is left where it was.
    if (named) t->realcurrent[k] = probe;
    return 0;
  }
  int verdict = check_derivative(t->deriv_count, d, e, t->h, t->deriv_h_min[k]);
  if (verdict == kRetry) {
    // The centre must be restored first, because init_derivative reads it from realcurrent;
    // otherwise the retry would be centred on the last probe.
    t->realcurrent[k] = t->orig_param;
    // The retry starts from a fifth of the step, for example 0.02 after 0.1. The next parameter
    // takes its own h_init from deriv_h_init, so the reduction does not carry over.
    t->h_init /= 5.0;
    init_derivative(t, 0);
    return 0;
  }
  if (verdict == kAcceptWithWarning)
    ReportWarning("paramtableCG: do_gradient: estimated derivative of parameter %d is %f with error %f !\n", k, d, e);
  t->deriv[k] = d;
  // Putting the parameter back keeps all partial derivatives at the same base point, which
  // init_linemin later copies as the origin of the line.
  t->realcurrent[k] = t->orig_param;
  ++k;
  while (k < t->num_params && !t->search[k]) ++k;
  // After the last searched parameter the index stays at num_params; ParamtableCG_UPDATE_PARAMS
  // recognises a completed gradient by that.
  t->deriv_index = k;
  if (k >= t->num_params) return 1;
  t->h_init = t->deriv_h_init[k];
  init_derivative(t, 1);
  return 0;
}

// ---- bracketing ----

static void Shift(Stages& s) {
  // Drops the oldest point and moves the others down by one. The oldest must be overwritten first,
  // or values would be lost.
  s.ax = s.bx;
  s.bx = s.cx;
  s.cx = s.u;
  s.fa = s.fb;
  s.fb = s.fc;
  s.fc = s.fu;
}

// Hands the triple to the element's fields, where do_brent picks it up. The outer points may be in
// descending order, since the search can run towards negative distances.
static int FinishBracket(CG* t, Stages& s) {
  t->linemin_bracket[0] = s.ax;
  t->linemin_bracket[1] = s.bx;
  t->linemin_bracket[2] = s.cx;
  t->linemin_mbracket[0] = s.fa;
  t->linemin_mbracket[1] = s.fb;
  t->linemin_mbracket[2] = s.fc;
  return 1;
}

// The bracket is complete once the outer match rises strictly above the
// middle one; otherwise the next distance comes from a parabola through the
// three points, limited, or from golden-ratio expansion.
static int BracketTest(CG* t, Stages& s) {
  if (s.fc > s.fb) return FinishBracket(t, s);
  // r and q weight the two differences in match so that u becomes the parabola's vertex. Points 0,
  // 1, 2 with matches 9, 4, 1 give r = 3, q = 5, den = 4 and u = 1 + 8 / 4 = 3, the minimum of (x
  // - 3) squared.
  s.r = (s.bx - s.ax) * (s.fb - s.fc);
  s.q = (s.bx - s.cx) * (s.fb - s.fa);
  double diff = s.q - s.r;
  double den = 2.0 * std::fmax(std::fabs(diff), kTiny);
  if (!(diff > 0.0)) den = -den;
  s.u = s.bx - ((s.bx - s.cx) * s.q - (s.bx - s.ax) * s.r) / den;
  s.ulim = s.bx + kGoldLimit * (s.cx - s.bx);
  // Tests of this form ask whether u lies between two points by the sign of a product, so they
  // hold for a search in either direction.
  if ((s.bx - s.u) * (s.u - s.cx) > 0.0) {
    t->linemin_bracket_state = kBracketInside;
  } else if ((s.cx - s.u) * (s.u - s.ulim) > 0.0) {
    t->linemin_bracket_state = kBracketBeyond;
  } else if ((s.u - s.ulim) * (s.ulim - s.cx) >= 0.0) {
    // A vertex beyond the limit is held at the limit, so that a nearly flat parabola cannot throw
    // the trial arbitrarily far.
    s.u = s.ulim;
    t->linemin_bracket_state = kBracketStep;
  } else {
    // The vertex lies on the uphill side and is of no use, so the step grows by the golden ratio
    // past the outer point.
    s.u = s.cx + kGold * (s.cx - s.bx);
    t->linemin_bracket_state = kBracketStep;
  }
  t->linemin_point = s.u;
  return 0;
}

int do_bracket(CG* t, int mode, StateWriter* out, StateReader* in, double m) {
  Stages& s = StageOf(t);
  if (mode == 1) {
    for (double x : {s.r, s.q, s.u, s.ulim, s.fu, s.fu2, s.ax, s.bx, s.cx, s.fa, s.fb, s.fc}) out->put(x);
    return 0;
  }
  if (mode == 2) {
    for (double* x : {&s.r, &s.q, &s.u, &s.ulim, &s.fu, &s.fu2, &s.ax, &s.bx, &s.cx, &s.fa, &s.fb, &s.fc})
      if (!in->get(x)) return -1;
    return 0;
  }
  switch (t->linemin_bracket_state) {
    case kBracketStart:
      s.ax = t->linemin_bracket[0];
      s.bx = t->linemin_bracket[1];
      s.fa = t->linemin_mbracket[0];
      s.fb = m;
      // The points are swapped when the first step went uphill, so that the walk from ax to bx
      // always descends. If distance 0 matches 1.0 and 0.01 matches 1.2, the next trial lies at
      // -0.01618.
      if (s.fb > s.fa) {
        std::swap(s.ax, s.bx);
        std::swap(s.fa, s.fb);
      }
      s.cx = s.bx + kGold * (s.bx - s.ax);
      t->linemin_point = s.cx;
      t->linemin_bracket_state = kBracketAtC;
      return 0;
    case kBracketAtC:
      s.fc = m;
      return BracketTest(t, s);
    case kBracketInside:
      s.fu = m;
      // The trial between bx and cx is lower than both, so bx, u and cx already form the bracket.
      if (s.fu < s.fc) {
        s.ax = s.bx;
        s.bx = s.u;
        s.fa = s.fb;
        s.fb = s.fu;
        return FinishBracket(t, s);
      }
      // The trial is higher than the middle point, so the minimum lies between ax and u and cx is
      // replaced by u.
      if (s.fu > s.fb) {
        s.cx = s.u;
        s.fc = s.fu;
        return FinishBracket(t, s);
      }
      s.u = s.cx + kGold * (s.cx - s.bx);
      t->linemin_point = s.u;
      t->linemin_bracket_state = kBracketStep;
      return 0;
    case kBracketStep:
      s.fu = m;
      Shift(s);
      return BracketTest(t, s);
    case kBracketBeyond:
      s.fu = m;
      // Still falling beyond cx: the distances move up now but the matches cannot, since the new u
      // has not been simulated. The golden state catches up on the matches when the result
      // arrives.
      if (s.fu < s.fc) {
        s.bx = s.cx;
        s.cx = s.u;
        s.u = s.cx + kGold * (s.cx - s.bx);
        t->linemin_point = s.u;
        t->linemin_bracket_state = kBracketGolden;
        return 0;
      }
      Shift(s);
      return BracketTest(t, s);
    case kBracketGolden:
      // Brings the matches level with the distances moved in the previous state. fu still belongs
      // to the point that is now cx, so it must be passed on before m overwrites it.
      s.fb = s.fc;
      s.fc = s.fu;
      s.fu = m;
      s.fu2 = m;
      Shift(s);
      return BracketTest(t, s);
  }
  ParamError("paramtableCG: do_bracket: unknown state %d\n", t->linemin_bracket_state);
  return -1;
}

// ---- Brent's method ----

static int BrentEnd(CG* t, const Stages& s) {
  // The result is the best point seen, which need not be the last one simulated, so the caller
  // must place it again.
  t->linemin_point = s.x;
  t->linemin_match = s.fx;
  return 1;
}

static int BrentNextTrial(CG* t, Stages& s) {
  double xm = 0.5 * (s.a + s.b);
  // kZeps keeps the tolerance above 0 when the minimum lies at distance 0, where the relative part
  // vanishes.
  double tol1 = t->linemin_tolerance * std::fabs(s.x) + kZeps, tol2 = 2.0 * tol1;
  // Finished once both ends of the interval lie within tol2 of the best point.
  if (std::fabs(s.x - xm) <= tol2 - 0.5 * (s.b - s.a)) return BrentEnd(t, s);
  bool golden = true;
  // A parabola is tried only if the step before last exceeded the tolerance. As e starts at 0, the
  // first trial of a line is a golden section.
  if (std::fabs(s.e) > tol1) {
    double r = (s.x - s.w) * (s.fx - s.fv);
    double q = (s.x - s.v) * (s.fx - s.fw);
    double p = (s.x - s.v) * q - (s.x - s.w) * r;
    q = 2.0 * (q - r);
    if (q > 0.0) p = -p;
    q = std::fabs(q);
    double etemp = s.e;
    s.e = s.d;
    // The parabolic step must be shorter than half the step before last and land inside the
    // interval. A q of 0 also fails the first test, so the division below never sees it.
    if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (s.a - s.x) || p >= q * (s.b - s.x))) {
      golden = false;
      s.d = p / q;
      double u = s.x + s.d;
      if (u - s.a < tol2 || s.b - u < tol2) s.d = xm - s.x > 0.0 ? tol1 : -tol1;
    }
  }
  if (golden) {
    // The golden section goes into the larger part of the interval. With a = 0, b = 1 and x = 0.4,
    // e is 0.6, d is 0.229 and the trial falls at 0.629.
    s.e = s.x >= xm ? s.a - s.x : s.b - s.x;
    s.d = kCGold * s.e;
  }
  // A trial closer to x than the tolerance would tell nothing new, so the step is at least tol1.
  s.bu = std::fabs(s.d) >= tol1 ? s.x + s.d : (s.d > 0.0 ? s.x + tol1 : s.x - tol1);
  t->linemin_point = s.bu;
  return 0;
}

int do_brent(CG* t, int mode, StateWriter* out, StateReader* in, double m) {
  Stages& s = StageOf(t);
  if (mode == 1) {
    for (double x : {s.a, s.b, s.bu, s.x, s.w, s.v, s.fw, s.bfu, s.fv, s.fx}) out->put(x);
    out->put(s.iter);
    out->put(s.d);
    out->put(s.e);
    return 0;
  }
  if (mode == 2) {
    for (double* x : {&s.a, &s.b, &s.bu, &s.x, &s.w, &s.v, &s.fw, &s.bfu, &s.fv, &s.fx})
      if (!in->get(x)) return -1;
    return in->get(&s.iter) && in->get(&s.d) && in->get(&s.e) ? 0 : -1;
  }
  // The start state ignores m: the match of the bracket's middle point is already known, so the
  // first trial can be named without another simulation.
  if (t->linemin_brent_state == kBrentStart) {
    s.e = s.d = 0.0;
    s.iter = 0;
    s.a = std::fmin(t->linemin_bracket[0], t->linemin_bracket[2]);
    s.b = std::fmax(t->linemin_bracket[0], t->linemin_bracket[2]);
    s.x = s.w = s.v = t->linemin_bracket[1];
    s.fx = s.fw = s.fv = t->linemin_mbracket[1];
    t->linemin_brent_state = kBrentStep;
    return BrentNextTrial(t, s);
  }
  if (t->linemin_brent_state != kBrentStep) return 0;
  t->linemin_match = m;
  s.bfu = m;
  ++s.iter;
  // The trial is at least as good as the best, so the old best becomes an end of the interval and
  // the points shift down: x to w, w to v.
  if (s.bfu <= s.fx) {
    if (s.bu >= s.x)
      s.a = s.x;
    else
      s.b = s.x;
    s.v = s.w;
    s.w = s.x;
    s.x = s.bu;
    s.fv = s.fw;
    s.fw = s.fx;
    s.fx = s.bfu;
  } else {
    if (s.bu < s.x)
      s.a = s.bu;
    else
      s.b = s.bu;
    // The trial only narrows the interval, but may still be second or third best. The equality
    // tests cover the start, where x, w and v are the same point.
    if (s.bfu <= s.fw || s.w == s.x) {
      s.v = s.w;
      s.w = s.bu;
      s.fv = s.fw;
      s.fw = s.bfu;
    } else if (s.bfu <= s.fv || s.v == s.x || s.v == s.w) {
      s.v = s.bu;
      s.fv = s.bfu;
    }
  }
  if (s.iter >= kBrentMaxIter) {
    ParamError("paramtableCG: do_brent: too many iterations!");
    return BrentEnd(t, s);
  }
  return BrentNextTrial(t, s);
}

// ---- line minimisation ----

static void init_linemin(CG* t) {
  ++t->linemin_number;
  // The old match must be saved before the line search overwrites linemin_match; the convergence
  // test compares the two.
  t->prev_linemin_match = t->linemin_match;
  int n = t->num_params;
  if (t->linemin_init == 1) {
    for (int i = 0; i < n; ++i)
      if (t->search[i]) t->g[i] = t->dir[i] = -t->deriv[i];
    t->linemin_init = 0;
  } else {
    double gg = 0.0, dgg = 0.0;
    for (int i = 0; i < n; ++i) {
      if (!t->search[i]) continue;
      gg += t->g[i] * t->g[i];
      // g holds the negative of the previous gradient, so deriv + g is the change between
      // gradients. With old gradient 2 and new gradient 1, gg = 4, dgg = -1 and gamma = -0.25; the
      // old direction -2 becomes -1 + 0.5 = -0.5.
      dgg += (t->deriv[i] + t->g[i]) * t->deriv[i];
    }
    // Without a previous gradient (all its searched components 0) the line
    // falls back to steepest descent rather than an undefined ratio.
    double gamma = gg != 0.0 ? dgg / gg : 0.0;
    for (int i = 0; i < n; ++i) {
      if (!t->search[i]) continue;
      t->g[i] = -t->deriv[i];
      t->dir[i] = t->g[i] + gamma * t->dir[i];
    }
  }
  for (int i = 0; i < n; ++i)
    if (!t->search[i]) t->g[i] = t->dir[i] = 0.0;
  for (int i = 0; i < n; ++i) t->linemin_origin[i] = t->realcurrent[i];
  t->linemin_state = 1;
  t->linemin_bracket_state = kBracketStart;
  // Distance 0 is the origin, whose match is known, so only the trial at 0.01 needs a simulation
  // before bracketing starts.
  t->linemin_bracket[0] = 0.0;
  t->linemin_mbracket[0] = t->linemin_match;
  t->linemin_bracket[1] = 0.01;
  t->linemin_point = 0.01;
  PlacePoint(t, t->linemin_point);
}

// 1 when the line is complete (the point at its best), 0 with the next
// point placed, -1 after an error.
static int do_linemin(CG* t, double m) {
  if (t->linemin_state == 1) {
    int r = do_bracket(t, 0, nullptr, nullptr, m);
    if (r < 0) return -1;
    // Brent's method starts in the same call that completes the bracket, so no simulation passes
    // without a new trial point.
    if (r == 1) {
      t->linemin_state = 2;
      t->linemin_brent_state = kBrentStart;
      if (do_brent(t, 0, nullptr, nullptr, 0.0) == 1) {
        PlacePoint(t, t->linemin_point);
        return 1;
      }
    }
  } else if (t->linemin_state == 2) {
    if (do_brent(t, 0, nullptr, nullptr, m) == 1) {
      PlacePoint(t, t->linemin_point);
      return 1;
    }
  } else {
    ParamError("paramtableCG: do_linemin: unknown state %d!\n", t->linemin_state);
    return -1;
  }
  PlacePoint(t, t->linemin_point);
  return 0;
}

// ---- actions ----

// A factor of 1 or less would leave the probe offset unchanged or growing
// and divide the extrapolation by zero.
bool DecreasesOK(const CG* t) {
  for (int i = 0; i < t->num_params; ++i) {
    double c = t->deriv_h_decrease[i];
    // The parameter being differentiated counts even if its search flag has since been cleared,
    // because do_derivative goes on using its factor.
    bool used = t->search[i] || (t->state == 1 && i == t->deriv_index);
    if (used && !(c > 1.0 && std::isfinite(c))) {
      ParamError("paramtableCG: UPDATE_PARAMS: deriv_h_decrease[%d] = %g must be > 1!\n", i, c);
      return false;
    }
  }
  return true;
}

// The match passed in belongs to the point set by the previous call. State 0 takes the match of
// the start point, state 1 gathers the gradient and state 2 runs the line; afterwards 1 and 2
// alternate.
int ParamtableCG_UPDATE_PARAMS(CG* t) {
  double m = t->current_match;
  switch (t->state) {
    case 0:
      t->linemin_match = m;
      if (!init_gradient(t)) return 0;
      t->state = 1;
      break;
    case 1: {
      // This is the position left behind by a flat gradient, where state stays 1 while deriv_index
      // is past the end.
      if (t->deriv_index < 0 || t->deriv_index >= t->num_params) {
        ParamError("paramtableCG: UPDATE_PARAMS: the gradient is complete; start again with INITSEARCH or RESTART!");
        return 0;
      }
      if (!do_gradient(t, m)) break;
      bool flat = true;
      for (int i = 0; i < t->num_params; ++i)
        if (std::fabs(t->deriv[i]) > 1e-4) flat = false;
      if (t->num_params == 0 || flat) {
        t->done = 1;
        return 1;
      }
      t->state = 2;
      init_linemin(t);
      break;
    }
    case 2: {
      int r = do_linemin(t, m);
      if (r < 0) return 0;
      if (r == 1) {
        if (!init_gradient(t)) return 0;
        t->state = 1;
        double L = t->linemin_match, P = t->prev_linemin_match;
        // Convergence is a relative change between two lines: 1.0 falling to 0.995 with tolerance
        // 0.01 gives 0.01 <= 0.01995, so done is set. The next gradient has been started all the
        // same, so further calls continue the search.
        t->done = 2.0 * std::fabs(L - P) <= t->tolerance * (std::fabs(L) + std::fabs(P) + 1e-10) ? 1 : 0;
      }
      break;
    }
    default:
      ParamError("paramtableCG: UPDATE_PARAMS: unknown state %d!\n", t->state);
      return 0;
  }
  set_next_point(t);
  return 1;
}

}  // namespace paramcg
