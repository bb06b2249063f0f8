// The conjugate-gradient table's search: the stages UPDATE_PARAMS steps
// through (derivatives, gradient, bracketing, Brent's method, line
// minimisation) and what the element's other actions share with them.
#pragma once

#include <unordered_map>

#include "paramsearch/param/param.h"

namespace paramcg {

using CG = paramtableCG_type;
inline constexpr const char* kTable = "paramtableCG";
inline constexpr int kTableau = 10;  // rows and columns of the extrapolation tableau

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
// The stages of every table, by element.
extern std::unordered_map<const CG*, Stages> stages;

// current from realcurrent (exp of the multiplicative coordinates).
void set_next_point(CG* t);

// The stages' values in the state file: mode 1 writes them to out, mode 2
// reads them from in (0, or -1 when the file ends early).
int do_derivative(CG* t, double m, int mode, StateWriter* out, StateReader* in, bool* named, double* probe, double* d,
                  double* e);
int do_bracket(CG* t, int mode, StateWriter* out, StateReader* in, double m);
int do_brent(CG* t, int mode, StateWriter* out, StateReader* in, double m);

// False after the message when a probe-offset factor in use is not above 1.
bool DecreasesOK(const CG* t);
// One step of the search from the match of the current point: 1 with the
// next point set, 0 after an error.
int ParamtableCG_UPDATE_PARAMS(CG* t);

}  // namespace paramcg
