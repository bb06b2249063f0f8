// paramtableCG: conjugate-gradient search. Each gradient is estimated one
// parameter at a time by Ridders' extrapolation of central differences,
// then the match is minimised along the Polak-Ribiere direction by
// golden-ratio bracketing and Brent's method. The script runs every
// simulation, so the gradient, the bracketing and Brent's method are state
// machines that resume on each UPDATE_PARAMS.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/random.h"
#include "paramsearch/param/param.h"
#include "shell/builtins.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "sys/getopt.h"

namespace {

using CG = paramtableCG_type;
constexpr const char* kTable = "paramtableCG";

constexpr int kTableau = 10;  // rows and columns of the extrapolation tableau
constexpr double kGold = 1.618033988749895;
constexpr double kGoldLimit = 100.0;  // farthest parabolic extrapolation, in bracket widths
constexpr double kTiny = 1e-20;
constexpr double kCGold = 0.38196601125010515;  // 2 - golden ratio
constexpr double kZeps = 1e-10;                 // absolute tolerance of Brent's method
constexpr int kBrentMaxIter = 100;

enum : int { kAccept = 1001, kRetry = 1002, kAcceptWithWarning = 1003 };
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

// What the derivative, bracketing and Brent stages carry from one
// UPDATE_PARAMS to the next besides the element's own fields. Kept beside
// each element, so that several tables can search at once; the state file
// holds them in this order.
struct Stages {
  // derivative
  int i = 0;
  double hval = 0.0, lval = 0.0, err_est = 0.0, answer = 0.0;
  // bracketing
  double r = 0.0, q = 0.0, u = 0.0, ulim = 0.0, fu = 0.0, fu2 = 0.0;
  double ax = 0.0, bx = 0.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  // Brent
  double a = 0.0, b = 0.0, bu = 0.0, x = 0.0, w = 0.0, v = 0.0, fw = 0.0, bfu = 0.0, fv = 0.0, fx = 0.0;
  int iter = 0;
  double d = 0.0, e = 0.0;
};
std::unordered_map<const CG*, Stages> stages;

Stages& StageOf(const CG* t) { return stages[t]; }

// ---- arrays ----

void NullArrays(CG* t) {
  t->search = t->type = nullptr;
  t->center = t->realcenter = t->range = t->realrange = nullptr;
  t->min = t->realmin = t->max = t->realmax = nullptr;
  t->label = nullptr;
  t->current = t->realcurrent = t->best = nullptr;
  t->deriv_h_init = t->deriv_h_decrease = t->deriv_h_min = nullptr;
  t->deriv_matrix = nullptr;
  t->deriv = t->g = t->dir = nullptr;
  t->linemin_bracket = t->linemin_mbracket = t->linemin_origin = nullptr;
  t->alloced = 0;
}

void FreeTableau(double** rows) {
  if (!rows) return;
  for (int i = 0; i < kTableau; ++i) paramFree(rows[i]);
  paramFree(rows);
}

void ParamtableCG_TABDELETE(CG* t) {
  if (!t->alloced) return;
  double* arrays[] = {t->center, t->realcenter, t->range, t->realrange, t->min, t->realmin,
                      t->max, t->realmax, t->current, t->realcurrent, t->best, t->deriv_h_init,
                      t->deriv_h_decrease, t->deriv_h_min, t->deriv, t->g, t->dir, t->linemin_bracket,
                      t->linemin_mbracket, t->linemin_origin};
  for (double* a : arrays) paramFree(a);
  paramFree(t->search);
  paramFree(t->type);
  ParamFreeLabels(t->label, t->num_params);
  FreeTableau(t->deriv_matrix);
  NullArrays(t);
}

bool Allocate(CG* t, int n) {
  bool ok = true;
  t->num_params = n;
  t->deriv_h_init = ParamAlloc<double>(n, &ok);
  t->deriv_h_decrease = ParamAlloc<double>(n, &ok);
  t->deriv_h_min = ParamAlloc<double>(n, &ok);
  t->deriv_matrix = ParamAlloc<double*>(kTableau, &ok);
  if (t->deriv_matrix)
    for (int i = 0; i < kTableau; ++i) t->deriv_matrix[i] = ParamAlloc<double>(kTableau, &ok);
  t->deriv = ParamAlloc<double>(n, &ok);
  t->g = ParamAlloc<double>(n, &ok);
  t->dir = ParamAlloc<double>(n, &ok);
  t->linemin_bracket = ParamAlloc<double>(3, &ok);
  t->linemin_mbracket = ParamAlloc<double>(3, &ok);
  t->linemin_origin = ParamAlloc<double>(n, &ok);
  t->search = ParamAlloc<short>(n, &ok);
  t->type = ParamAlloc<short>(n, &ok);
  t->center = ParamAlloc<double>(n, &ok);
  t->range = ParamAlloc<double>(n, &ok);
  t->min = ParamAlloc<double>(n, &ok);
  t->max = ParamAlloc<double>(n, &ok);
  t->current = ParamAlloc<double>(n, &ok);
  t->realcenter = ParamAlloc<double>(n, &ok);
  t->realrange = ParamAlloc<double>(n, &ok);
  t->realmin = ParamAlloc<double>(n, &ok);
  t->realmax = ParamAlloc<double>(n, &ok);
  t->realcurrent = ParamAlloc<double>(n, &ok);
  t->best = ParamAlloc<double>(n, &ok);
  t->label = ParamAllocLabels(n, &ok);
  t->alloced = 1;
  if (!ok) {
    ParamtableCG_TABDELETE(t);
    ParamError("paramtableCG: TABCREATE: no memory for %d parameters!\n", n);
    return false;
  }
  return true;
}

bool CountOK(long n) { return ParamCountOK(kTable, n, 10000000L); }

int ParamtableCG_TABCREATE(CG* t, long n) {
  if (!CountOK(n)) return 0;
  ParamtableCG_TABDELETE(t);
  ParamAnnounce(n);
  return Allocate(t, static_cast<int>(n)) ? 1 : 0;
}

bool Allocated(const CG* t, const char* action) { return ParamAllocated(kTable, t->alloced, action); }

// ---- coordinates ----

void set_next_point(CG* t) {
  for (int i = 0; i < t->num_params; ++i)
    t->current[i] = t->type[i] ? std::exp(t->realcurrent[i]) : t->realcurrent[i];
}

void PlacePoint(CG* t, double distance) {
  for (int i = 0; i < t->num_params; ++i) {
    double x = t->search[i] ? t->linemin_origin[i] + distance * t->dir[i] : t->linemin_origin[i];
    t->realcurrent[i] = adjust_to_range(x, t->realmin[i], t->realmax[i]);
  }
}

// ---- derivative stage ----

void init_derivative(CG* t, int reset) {
  for (int r = 0; r < kTableau; ++r)
    for (int c = 0; c < kTableau; ++c) t->deriv_matrix[r][c] = 0.0;
  int k = t->deriv_index;
  t->orig_param = t->realcurrent[k];
  t->h = t->h_init;
  t->realcurrent[k] = t->orig_param + t->h;
  t->deriv_state = 1;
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
    bool ok = in->get(&s.i) && in->get(&s.hval) && in->get(&s.lval) && in->get(&s.err_est) && in->get(&s.answer);
    return ok ? 0 : -1;
  }
  *named = false;
  double c = t->deriv_h_decrease[t->deriv_index];
  double** T = t->deriv_matrix;
  switch (t->deriv_state) {
    case 1:
      s.hval = m;
      s.err_est = 1e30;
      *probe = t->orig_param - t->h;
      *named = true;
      t->deriv_state = 2;
      return 0;
    case 2:
      s.lval = m;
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
  double f = c * c;
  for (int j = 1; j <= i; ++j) {
    T[j][i] = (T[j - 1][i] * f - T[j - 1][i - 1]) / (f - 1.0);
    f *= c * c;
    double errt = std::fmax(std::fabs(T[j][i] - T[j - 1][i]), std::fabs(T[j][i] - T[j - 1][i - 1]));
    if (errt < s.err_est) {
      s.err_est = errt;
      s.answer = T[j][i];
    }
  }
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

int check_derivative(int count, double d, double e, double h, double h_min) {
  if (std::fabs(d) < 0.001 && std::fabs(e) < 0.001) return kAccept;
  if (h < h_min) {
    if (IsSilent() <= 0)
      std::printf("paramtableCG: check_derivative: Accepting derivative %f with error %f for step size %f.\n", d, e,
                  h);
    return kAccept;
  }
  if (std::fabs(e / d) > 0.2) return count < 40 ? kRetry : kAcceptWithWarning;
  return kAccept;
}

// ---- gradient ----

int init_gradient(CG* t) {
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

int do_gradient(CG* t, double m) {
  ++t->deriv_count;
  bool named = false;
  double probe = 0.0, d = 0.0, e = 0.0;
  int k = t->deriv_index;
  if (do_derivative(t, m, 0, nullptr, nullptr, &named, &probe, &d, &e) == 0) {
    if (named) t->realcurrent[k] = probe;
    return 0;
  }
  int verdict = check_derivative(t->deriv_count, d, e, t->h, t->deriv_h_min[k]);
  if (verdict == kRetry) {
    t->realcurrent[k] = t->orig_param;
    t->h_init /= 5.0;
    init_derivative(t, 0);
    return 0;
  }
  if (verdict == kAcceptWithWarning)
    ReportWarning("paramtableCG: do_gradient: estimated derivative of parameter %d is %f with error %f !\n", k, d, e);
  t->deriv[k] = d;
  t->realcurrent[k] = t->orig_param;
  ++k;
  while (k < t->num_params && !t->search[k]) ++k;
  t->deriv_index = k;
  if (k >= t->num_params) return 1;
  t->h_init = t->deriv_h_init[k];
  init_derivative(t, 1);
  return 0;
}

// ---- bracketing ----

void Shift(Stages& s) {
  s.ax = s.bx;
  s.bx = s.cx;
  s.cx = s.u;
  s.fa = s.fb;
  s.fb = s.fc;
  s.fc = s.fu;
}

int FinishBracket(CG* t, Stages& s) {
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
int BracketTest(CG* t, Stages& s) {
  if (s.fc > s.fb) return FinishBracket(t, s);
  s.r = (s.bx - s.ax) * (s.fb - s.fc);
  s.q = (s.bx - s.cx) * (s.fb - s.fa);
  double diff = s.q - s.r;
  double den = 2.0 * std::fmax(std::fabs(diff), kTiny);
  if (!(diff > 0.0)) den = -den;
  s.u = s.bx - ((s.bx - s.cx) * s.q - (s.bx - s.ax) * s.r) / den;
  s.ulim = s.bx + kGoldLimit * (s.cx - s.bx);
  if ((s.bx - s.u) * (s.u - s.cx) > 0.0) {
    t->linemin_bracket_state = kBracketInside;
  } else if ((s.cx - s.u) * (s.u - s.ulim) > 0.0) {
    t->linemin_bracket_state = kBracketBeyond;
  } else if ((s.u - s.ulim) * (s.ulim - s.cx) >= 0.0) {
    s.u = s.ulim;
    t->linemin_bracket_state = kBracketStep;
  } else {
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
      if (s.fu < s.fc) {
        s.ax = s.bx;
        s.bx = s.u;
        s.fa = s.fb;
        s.fb = s.fu;
        return FinishBracket(t, s);
      }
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

int BrentEnd(CG* t, const Stages& s) {
  t->linemin_point = s.x;
  t->linemin_match = s.fx;
  return 1;
}

int BrentNextTrial(CG* t, Stages& s) {
  double xm = 0.5 * (s.a + s.b);
  double tol1 = t->linemin_tolerance * std::fabs(s.x) + kZeps, tol2 = 2.0 * tol1;
  if (std::fabs(s.x - xm) <= tol2 - 0.5 * (s.b - s.a)) return BrentEnd(t, s);
  bool golden = true;
  if (std::fabs(s.e) > tol1) {
    double r = (s.x - s.w) * (s.fx - s.fv);
    double q = (s.x - s.v) * (s.fx - s.fw);
    double p = (s.x - s.v) * q - (s.x - s.w) * r;
    q = 2.0 * (q - r);
    if (q > 0.0) p = -p;
    q = std::fabs(q);
    double etemp = s.e;
    s.e = s.d;
    if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (s.a - s.x) || p >= q * (s.b - s.x))) {
      golden = false;
      s.d = p / q;
      double u = s.x + s.d;
      if (u - s.a < tol2 || s.b - u < tol2) s.d = xm - s.x > 0.0 ? tol1 : -tol1;
    }
  }
  if (golden) {
    s.e = s.x >= xm ? s.a - s.x : s.b - s.x;
    s.d = kCGold * s.e;
  }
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

void init_linemin(CG* t) {
  ++t->linemin_number;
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
  t->linemin_bracket[0] = 0.0;
  t->linemin_mbracket[0] = t->linemin_match;
  t->linemin_bracket[1] = 0.01;
  t->linemin_point = 0.01;
  PlacePoint(t, t->linemin_point);
}

// 1 when the line is complete (the point at its best), 0 with the next
// point placed, -1 after an error.
int do_linemin(CG* t, double m) {
  if (t->linemin_state == 1) {
    int r = do_bracket(t, 0, nullptr, nullptr, m);
    if (r < 0) return -1;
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
    bool used = t->search[i] || (t->state == 1 && i == t->deriv_index);
    if (used && !(c > 1.0 && std::isfinite(c))) {
      ParamError("paramtableCG: UPDATE_PARAMS: deriv_h_decrease[%d] = %g must be > 1!\n", i, c);
      return false;
    }
  }
  return true;
}

int ParamtableCG_UPDATE_PARAMS(CG* t) {
  double m = t->current_match;
  switch (t->state) {
    case 0:
      t->linemin_match = m;
      if (!init_gradient(t)) return 0;
      t->state = 1;
      break;
    case 1: {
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

void ParamtableCG_INITSEARCH(CG* t) {
  t->done = 0;
  t->iteration_number = 0;
  t->linemin_init = 1;
  t->state = 0;
  t->best_match = 1e30;
  for (int i = 0; i < t->num_params; ++i) {
    t->current[i] = t->center[i];
    t->realcurrent[i] = t->realcenter[i];
  }
}

void ParamtableCG_RANDOMIZE(CG* t) {
  for (int i = 0; i < t->num_params; ++i) {
    if (!t->search[i]) continue;
    double u = static_cast<double>(Q_RNG());
    t->realcurrent[i] = t->realmin[i] + u * (t->realmax[i] - t->realmin[i]);
  }
  set_next_point(t);
}

void ParamtableCG_LOADBEST(CG* t) {
  for (int i = 0; i < t->num_params; ++i) {
    t->current[i] = t->best[i];
    t->realcurrent[i] = t->type[i] ? std::log(t->best[i]) : t->best[i];
  }
}

void ParamtableCG_RESTART(CG* t) {
  ParamtableCG_LOADBEST(t);
  t->linemin_init = 1;
  t->done = 0;
  t->state = 0;
}

void ParamtableCG_CHECK(const CG* t) {
  if (t->num_params < 0) ParamError("paramtableCG: number of parameters must be >= 0!");
  if (!t->alloced) return;
  CheckParamTypes(kTable, t->type, t->num_params);
  CheckParamRanges(kTable, t->type, t->range, t->num_params);
  for (int i = 0; i < t->num_params; ++i)
    if (t->min[i] > t->max[i]) ParamError("paramtableCG: min[%d] must be <= max[%d]\n", i, i);
}

// ---- state file ----

constexpr unsigned long long kFixedBytes = 1200;
constexpr unsigned long long kBytesPerParam = 228;
constexpr int kSavedLabel = 80;  // bytes of each label in the state file

int ParamtableCG_SAVE(CG* t, const char* file) {
  FILE* f = ParamOpenSave(kTable, file);
  if (!f) return 0;
  StateWriter w(f);
  int n = t->num_params;
  w.put(t->iteration_number);
  w.put(t->linemin_number);
  w.put(t->num_params);
  w.put(t->state);
  w.put(t->deriv_method);
  w.put(t->orig_param);
  w.put(t->h);
  w.put(t->h_init);
  w.put(t->deriv_count);
  w.put(t->deriv_state);
  w.put(t->deriv_index);
  w.array(t->deriv_h_init, n);
  w.array(t->deriv_h_decrease, n);
  w.array(t->deriv_h_min, n);
  for (int r = 0; r < kTableau; ++r) w.array(t->deriv_matrix[r], kTableau);
  w.array(t->deriv, n);
  w.array(t->g, n);
  w.array(t->dir, n);
  w.put(t->tolerance);
  w.put(t->linemin_state);
  w.put(t->linemin_init);
  w.put(t->linemin_bracket_state);
  w.array(t->linemin_bracket, 3);
  w.array(t->linemin_mbracket, 3);
  w.put(t->linemin_brent_state);
  w.put(t->linemin_point);
  w.put(t->linemin_match);
  w.put(t->prev_linemin_match);
  w.array(t->linemin_origin, n);
  w.put(t->linemin_tolerance);
  w.put(t->num_params_to_search);
  w.array(t->search, n);
  w.array(t->type, n);
  for (double* a : {t->center, t->range, t->min, t->max, t->current, t->realcenter, t->realrange, t->realmin,
                    t->realmax, t->realcurrent, t->best})
    w.array(a, n);
  PutLabels(&w, t->label, n, kSavedLabel);
  w.put(t->current_match);
  w.put(t->best_match);
  w.put(t->new_best_match);
  do_derivative(t, 0.0, 1, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  do_bracket(t, 1, &w, nullptr, 0.0);
  do_brent(t, 1, &w, nullptr, 0.0);
  return ParamFinishSave(kTable, &w);
}

int ParamtableCG_RESTORE(CG* t, const char* file) {
  StateReader in;
  int loaded = ParamLoadState(kTable, file, &in);
  if (loaded < 0) return 0;
  CG s = *t;
  NullArrays(&s);
  bool ok = loaded > 0 && in.get(&s.iteration_number) && in.get(&s.linemin_number) && in.get(&s.num_params);
  if (!ok) return ParamUnreadableState(kTable, file);
  int n = s.num_params;
  if (n < 0) {
    // As a TABCREATE for that count would: the table is left without arrays.
    ParamtableCG_TABDELETE(t);
    t->num_params = n;
    CountOK(n);
    return 0;
  }
  if (!CountOK(n)) return 0;
  // Everything is checked before the element changes, so that a cut or
  // foreign file leaves the table as it was.
  if (in.size() != kFixedBytes + kBytesPerParam * static_cast<unsigned long long>(n))
    return ParamStateSizeWrong(kTable, file, n);
  ParamAnnounce(n);
  if (!Allocate(&s, n)) return 0;
  ok = in.get(&s.state) && in.get(&s.deriv_method) && in.get(&s.orig_param) && in.get(&s.h) && in.get(&s.h_init) &&
       in.get(&s.deriv_count) && in.get(&s.deriv_state) && in.get(&s.deriv_index) && in.array(s.deriv_h_init, n) &&
       in.array(s.deriv_h_decrease, n) && in.array(s.deriv_h_min, n);
  for (int r = 0; ok && r < kTableau; ++r) ok = in.array(s.deriv_matrix[r], kTableau);
  ok = ok && in.array(s.deriv, n) && in.array(s.g, n) && in.array(s.dir, n) && in.get(&s.tolerance) &&
       in.get(&s.linemin_state) && in.get(&s.linemin_init) && in.get(&s.linemin_bracket_state) &&
       in.array(s.linemin_bracket, 3) && in.array(s.linemin_mbracket, 3) && in.get(&s.linemin_brent_state) &&
       in.get(&s.linemin_point) && in.get(&s.linemin_match) && in.get(&s.prev_linemin_match) &&
       in.array(s.linemin_origin, n) && in.get(&s.linemin_tolerance) && in.get(&s.num_params_to_search) &&
       in.array(s.search, n) && in.array(s.type, n);
  for (double* a : {s.center, s.range, s.min, s.max, s.current, s.realcenter, s.realrange, s.realmin, s.realmax,
                    s.realcurrent, s.best})
    ok = ok && in.array(a, n);
  ok = ok && GetLabels(&in, s.label, n, kSavedLabel) && in.get(&s.current_match) && in.get(&s.best_match) && in.get(&s.new_best_match);
  // The stages read their values into the entry of the record being
  // built, which moves to the element once everything has been read.
  ok = ok && do_derivative(&s, 0.0, 2, nullptr, &in, nullptr, nullptr, nullptr, nullptr) == 0 &&
       do_bracket(&s, 2, nullptr, &in, 0.0) == 0 && do_brent(&s, 2, nullptr, &in, 0.0) == 0;
  Stages restored = stages[&s];
  stages.erase(&s);
  if (!ok) {
    ParamtableCG_TABDELETE(&s);
    return ParamUnreadableState(kTable, file);
  }
  short done = t->done;
  ParamtableCG_TABDELETE(t);
  *t = s;
  t->done = done;
  t->alloced = 1;
  stages[t] = restored;
  return 1;
}

// ---- text reports ----

// Reads a report of best values: the lines SAVEBEST of this table writes
// (index, type, range, best, label) and those of the genetic-algorithm,
// stochastic and annealing tables (index, YES or NO, mult or add, range,
// best, label).
int ParamtableCG_RESTOREBEST(CG* t, const char* file) {
  FILE* f = nullptr;
  int iteration = 0, count = 0;
  if (!ReadReportHead(kTable, file, &f, &iteration, &count)) return 0;
  if (count < 0) {
    // As a TABCREATE for that count would: the table is left without arrays.
    std::fclose(f);
    ParamtableCG_TABDELETE(t);
    t->num_params = count;
    CountOK(count);
    return 0;
  }
  if (!CountOK(count)) {
    std::fclose(f);
    return 0;
  }
  struct Row {
    short search = 1, type = 0;
    double range = 0.0, best = 0.0;
    char label[PARAM_LABEL_SIZE] = {};
  };
  std::vector<Row> rows(static_cast<size_t>(count));
  std::string line;
  ReadWholeLine(f, &line);
  for (int i = 0; i < count; ++i) {
    Row& row = rows[static_cast<size_t>(i)];
    char w1[32] = "", w2[32] = "";
    bool read = ReadWholeLine(f, &line);
    bool other_form = read && std::sscanf(line.c_str(), "%*d %31s %31s", w1, w2) == 2 &&
                      (std::strcmp(w1, "YES") == 0 || std::strcmp(w1, "NO") == 0);
    bool ok;
    if (other_form) {
      ok = std::sscanf(line.c_str(), "%*d %*s %*s %lg %lg", &row.range, &row.best) == 2;
      row.search = std::strcmp(w1, "YES") == 0 ? 1 : 0;
      row.type = std::strcmp(w2, "mult") == 0 ? 1 : 0;
      if (ok) CopyParamLabel(row.label, line.c_str(), 5);
    } else {
      ok = read && std::sscanf(line.c_str(), "%*d %hd %lg %lg", &row.type, &row.range, &row.best) == 3;
      if (ok) CopyParamLabel(row.label, line.c_str(), 4);
    }
    if (!ok) {
      std::fclose(f);
      ParamError("paramtableCG: RESTOREBEST: could not read parameter %d from %s!\n", i, file);
      return 0;
    }
  }
  double best_match = t->best_match;
  ReadReportBestMatch(f, &best_match);
  std::fclose(f);
  ParamtableCG_TABDELETE(t);
  t->iteration_number = iteration;
  if (!ParamtableCG_TABCREATE(t, count)) return 0;
  for (int i = 0; i < count; ++i) {
    const Row& row = rows[static_cast<size_t>(i)];
    t->search[i] = row.search;
    t->type[i] = row.type;
    t->range[i] = row.range;
    t->best[i] = t->center[i] = t->current[i] = row.best;
    std::memcpy(t->label[i], row.label, PARAM_LABEL_SIZE);
  }
  t->best_match = best_match;
  return 1;
}

// ---- copies ----

int CopyTable(const CG* from, CG* to) {
  NullArrays(to);
  if (!from->alloced) return 1;
  int n = from->num_params;
  if (!Allocate(to, n)) return 0;
  ParamCopy(to->search, from->search, n);
  ParamCopy(to->type, from->type, n);
  const double* src[] = {from->center, from->realcenter, from->range, from->realrange, from->min,
                         from->realmin, from->max, from->realmax, from->current, from->realcurrent,
                         from->best, from->deriv_h_init, from->deriv_h_decrease, from->deriv_h_min,
                         from->deriv, from->g, from->dir, from->linemin_origin};
  double* dst[] = {to->center, to->realcenter, to->range, to->realrange, to->min, to->realmin,
                   to->max, to->realmax, to->current, to->realcurrent, to->best, to->deriv_h_init,
                   to->deriv_h_decrease, to->deriv_h_min, to->deriv, to->g, to->dir, to->linemin_origin};
  for (size_t k = 0; k < sizeof src / sizeof src[0]; ++k) ParamCopy(dst[k], src[k], n);
  for (int r = 0; r < kTableau; ++r) ParamCopy(to->deriv_matrix[r], from->deriv_matrix[r], kTableau);
  ParamCopy(to->linemin_bracket, from->linemin_bracket, 3);
  ParamCopy(to->linemin_mbracket, from->linemin_mbracket, 3);
  ParamCopyLabels(to->label, from->label, n);
  auto it = stages.find(from);
  if (it != stages.end()) stages[to] = it->second;
  return 1;
}


}  // namespace

double adjust_to_range(double x, double lo, double hi) {
  double w = hi - lo;
  if (w == 0.0) return x;
  if (x > hi) return x - std::trunc((x - lo) / w) * w;
  if (x < lo) return x + std::trunc((hi - x) / w) * w;
  return x;
}

int ParamtableCG(Element* element, Action* action) {
  CG* t = static_cast<CG*>(element);
  if (debug > 1) ActionHeader("ParamtableCG", element, action);
  switch (action->type) {
    case CREATE:
      t->alloced = 0;
      t->tolerance = 1e-4;
      t->linemin_tolerance = 1e-5;
      stages.erase(t);
      return 1;
    case CHECK:
      ParamtableCG_CHECK(t);
      return 1;
    case SET:
      return ParamRefuseRecount(kTable, action, t->alloced);
    case COPY:
      return CopyTable(t, static_cast<CG*>(action->data));
    case DELETE:
      ParamtableCG_TABDELETE(t);
      stages.erase(t);
      return 1;
    case TABDELETE:
      ParamtableCG_TABDELETE(t);
      return 1;
    case TABCREATE:
      if (!ParamArgc(action, 1, "paramtableCG: usage : TABCREATE num_params\n")) return 0;
      t->linemin_number = 0;
      t->iteration_number = 0;
      return ParamtableCG_TABCREATE(t, std::strtol(action->argv[0], nullptr, 10));
    case INITSEARCH:
      if (!Allocated(t, "INITSEARCH")) return 0;
      ParamtableCG_INITSEARCH(t);
      return 1;
    case RANDOMIZE:
      if (!Allocated(t, "RANDOMIZE")) return 0;
      ParamtableCG_RANDOMIZE(t);
      return 1;
    case UPDATE_PARAMS:
      if (!Allocated(t, "UPDATE_PARAMS")) return 0;
      if (!DecreasesOK(t)) return 0;
      ++t->iteration_number;
      return ParamtableCG_UPDATE_PARAMS(t);
    case UPDATE_PARAMS2:
      ++t->iteration_number;
      return 1;
    case EVALUATE:
      if (!ParamArgc(action, 1, "paramtableCG: usage: EVALUATE match")) return 0;
      if (!Allocated(t, "EVALUATE")) return 0;
      AcceptIfBetter(t, Atod(action->argv[0]));
      return 1;
    case LOADBEST:
      if (!Allocated(t, "LOADBEST")) return 0;
      ParamtableCG_LOADBEST(t);
      return 1;
    case RESTART:
      if (!Allocated(t, "RESTART")) return 0;
      ParamtableCG_RESTART(t);
      return 1;
    case DISPLAY:
      if (!Allocated(t, "DISPLAY")) return 0;
      ReportCurrentAndBest(t, stdout, true);
      return 1;
    case SAVE:
      if (!Allocated(t, "SAVE")) return 0;
      return WithStateFile(kTable, t->filename, action, "SAVE", [t](const char* f) { return ParamtableCG_SAVE(t, f); });
    case RESTORE:
      return WithStateFile(kTable, t->filename, action, "RESTORE",
                           [t](const char* f) { return ParamtableCG_RESTORE(t, f); });
    case SAVEBEST:
      return ParamSaveBest(kTable, action, t->alloced, [t](FILE* f) { ReportCurrentAndBest(t, f, false); });
    case RESTOREBEST:
      if (!ParamArgc(action, 1, "paramtableCG: usage: RESTOREBEST filename")) return 0;
      return ParamtableCG_RESTOREBEST(t, action->argv[0]);
  }
  return ParamInvalidAction(kTable, action);
}

int do_initparamCG(int argc, char** argv) {
  if (!ParamPlainWords(argc, argv, "path param type range center label")) return 0;
  CG* t = FindParamTable<CG>("initparamCG", "paramtableCG", "element", optargv[1]);
  if (!t) return 0;
  long p = std::strtol(optargv[2], nullptr, 10);
  short type = static_cast<short>(std::strtol(optargv[3], nullptr, 10));
  double r = Atod(optargv[4]), c = Atod(optargv[5]);
  if (!CheckInitParam("initparamCG", p, t->num_params, type, r)) return 0;
  StoreInitParam(t, p, type, r, c, optargv[6]);
  t->center[p] = c;
  if (type == 0) {
    t->realcenter[p] = c;
    t->realrange[p] = r;
    t->realmin[p] = c - r;
    t->realmax[p] = c + r;
    t->deriv_h_init[p] = 0.002;
    t->deriv_h_min[p] = 2e-5;
    t->search[p] = r < 1e-8 ? 0 : 1;
  } else {
    t->realcenter[p] = std::log(c);
    t->realrange[p] = std::log(r);
    t->realmin[p] = std::log(c) - std::log(r);
    t->realmax[p] = std::log(c) + std::log(r);
    t->deriv_h_init[p] = 0.01;
    t->deriv_h_min[p] = 1e-4;
    t->search[p] = r - 1.0 < 1e-8 ? 0 : 1;
  }
  t->deriv_h_decrease[p] = 1.4;
  return 1;
}

int SetSearchCG(int count, char** words, int all, int not_, int add) {
  CG* t = SearchTable<CG>(words);
  if (!t) return 0;
  return SetSearchFlags(t->search, t->num_params, &t->num_params_to_search, count, words, all, not_, add);
}
