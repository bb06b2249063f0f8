// A small numerical library for the curve fits: Levenberg-Marquardt least
// squares with a list of fitted parameters (mrqmin, its constrained variant
// emrqmin, mrqcof, covsrt), Gauss-Jordan elimination, Brent's minimisation
// and root finding, cubic-spline second derivatives, and the allocators of
// vectors and matrices addressed by an index range. Every array is indexed
// from 1, element 0 unused, as the fitting code expects.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "celltools/tools/nrtools.h"

namespace {

// Storage for the indices nl ... nh. With nl >= 0 the slots below nl are
// allocated too and left unused, so the pointer handed out is the
// allocation itself; only a negative nl needs an offset into it.
template <class T>
T* RangeAlloc(int nl, int nh, const char* message) {
  // A range from 1 to 5 takes 6 slots, with slot 0 spare. A range from -2 to 3 takes 3 + 2 + 1 = 6
  // slots, and the pointer returned points at the third, so that index -2 lands on the first.
  const long n = nl >= 0 ? static_cast<long>(nh) + 1 : static_cast<long>(nh) - nl + 1;
  // An empty range (nh below nl) takes the same path as a failed allocation: a report and a null
  // pointer. calloc leaves every element zero.
  T* v = nh >= nl && n > 0 ? static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T))) : nullptr;
  if (!v) {
    nrerror(message);
    return nullptr;
  }
  return nl >= 0 ? v : v - nl;
}

template <class T>
void RangeFree(T* v, int nl) {
  // Undoes the offset of RangeAlloc, so nl must be the value given at allocation; another value
  // could hand free an address it never issued. Null is accepted, which lets clean-up code free a
  // partly built set.
  if (v) std::free(nl >= 0 ? v : v + nl);
}

template <class T>
T** MatrixAlloc(int nrl, int nrh, int ncl, int nch, const char* m1, const char* m2) {
  T** m = RangeAlloc<T*>(nrl, nrh, m1);
  if (!m) return nullptr;
  for (int i = nrl; i <= nrh; ++i) {
    m[i] = RangeAlloc<T>(ncl, nch, m2);
    if (!m[i]) {
      // Row i failed, so only the rows before it exist; they go first, because the row table holds
      // the only pointers to them.
      for (int k = nrl; k < i; ++k) RangeFree(m[k], ncl);
      RangeFree(m, nrl);
      return nullptr;
    }
  }
  return m;
}

template <class T>
void MatrixFree(T** m, int nrl, int nrh, int ncl) {
  if (!m) return;
  for (int i = nrh; i >= nrl; --i) RangeFree(m[i], ncl);
  RangeFree(m, nrl);
}

float Sign(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

// The work storage one Levenberg-Marquardt fit keeps between its calls.
struct MrqState {
  // atry holds the trial parameters for all ma entries. da holds first the step and then the
  // trial's gradient vector, beta the gradient vector at the accepted parameters, and oneda the
  // right-hand side as a one-column matrix for gaussj.
  float* atry = nullptr;
  float* da = nullptr;
  float* beta = nullptr;
  float** oneda = nullptr;
  float ochisq = 0;
  int ma = 0, mfit = 0;

  // Frees oneda with the stored mfit, so this must run before mfit is changed. The pointers are
  // cleared afterwards, which makes a second call harmless.
  void Release() {
    RangeFree(atry, 1);
    RangeFree(da, 1);
    RangeFree(beta, 1);
    MatrixFree(oneda, 1, mfit, 1);
    atry = da = beta = nullptr;
    oneda = nullptr;
  }
  bool Allocate(int n, int m) {
    // A fit that failed before its final call left its storage: a new
    // set-up starts afresh.
    Release();
    ma = n, mfit = m;
    atry = vector(1, ma);
    da = vector(1, ma);
    beta = vector(1, ma);
    oneda = matrix(1, mfit, 1, 1);
    return atry && da && beta && oneda;
  }
};

// Each fitter has one state that lasts between calls. A mrqmin fit and an emrqmin fit can
// therefore be interleaved, but two fits by the same function cannot: starting the second discards
// the storage of the first.
MrqState mrq_state, emrq_state;

// One step of either fitter; `constrained` selects emrqmin's trial rule.
int MrqStep(MrqState& st, bool constrained, float x[], float y[], float sig[], int ndata, float a[], int ma,
            int lista[], int mfit, float** covar, float** alpha, float* chisq, FitFunc funcs, float* alamda) {
  // The sign of *alamda drives the fit: negative sets up the storage and then makes a first step,
  // positive makes a further step, and exactly zero delivers the covariances and frees the
  // storage. A fit must begin with a negative value, since the later calls use what the set-up
  // stored.
  if (*alamda < 0.0f) {
    if (!st.Allocate(ma, mfit)) {
      st.Release();
      return 0;
    }
    // Completes lista in place to a permutation of 1 ... ma by appending the parameters that are
    // not fitted. With ma = 4 and lista = {3, 1}, parameters 2 and 4 go to positions 3 and 4 and
    // kk ends at 5.
    int kk = mfit + 1;
    for (int j = 1; j <= ma; ++j) {
      int ihit = 0;
      for (int k = 1; k <= mfit; ++k)
        if (lista[k] == j) ++ihit;
      if (ihit == 0) {
        // kk may run past ma when the list holds bad entries; the test keeps the write inside the
        // array while the count goes on for the check below.
        if (kk <= ma) lista[kk] = j;
        ++kk;
      } else if (ihit > 1) {
        nrerror("Bad LISTA permutation in MRQMIN-1");
        return 0;
      }
    }
    // An entry outside 1 ... ma leaves one more parameter unmatched, so kk ends above ma + 1 and
    // the list is refused.
    if (kk != ma + 1) {
      nrerror("Bad LISTA permutation in MRQMIN-2");
      return 0;
    }
    for (int j = 1; j <= ma; ++j) st.atry[j] = a[j];
    *alamda = 0.001f;
    mrqcof(x, y, sig, ndata, a, ma, lista, mfit, alpha, st.beta, chisq, funcs);
    st.ochisq = *chisq;
  }
  for (int j = 1; j <= mfit; ++j) {
    for (int k = 1; k <= mfit; ++k) covar[j][k] = alpha[j][k];
    // Only the diagonal is enlarged. A small *alamda gives nearly the full Gauss-Newton step; a
    // large one gives a short step along the gradient. alpha itself stays undamped for the next
    // try.
    covar[j][j] = static_cast<float>(alpha[j][j] * (1.0 + *alamda));
    st.oneda[j][1] = st.beta[j];
  }
  // On return covar holds the inverse of the damped matrix and oneda the parameter step. A
  // singular matrix ends the call with 0 and leaves a unchanged.
  if (!gaussj(covar, mfit, st.oneda, 1)) return 0;
  for (int j = 1; j <= mfit; ++j) st.da[j] = st.oneda[j][1];
  // With no damping added, the inverse just computed is the covariance matrix of the fitted
  // parameters. covsrt spreads it over all ma parameters, so covar must have room for ma rows and
  // columns.
  if (*alamda == 0.0f) {
    covsrt(covar, ma, lista, mfit);
    st.Release();
    return 1;
  }
  if (!constrained) {
    for (int j = 1; j <= ma; ++j) st.atry[j] = a[j];
    for (int j = 1; j <= mfit; ++j) st.atry[lista[j]] = a[lista[j]] + st.da[j];
  } else {
    // The parameters outside the list keep their current values; a rate
    // (the odd list positions from the third on) that would become zero or
    // negative is shrunk instead.
    for (int j = mfit + 1; j <= ma; ++j) st.atry[lista[j]] = a[lista[j]];
    // i is a position in lista, not a parameter number, so the order of the list decides which
    // parameters are kept positive: positions 3, 5, 7 and so on. The division acts on the value in
    // atry, which is that of the last trial even if it was rejected.
    for (int i = 1; i <= mfit; ++i) {
      const float t = a[lista[i]] + st.da[i];
      if (i >= 3 && i % 2 == 1 && t <= 0.0f)
        st.atry[lista[i]] /= 10.0f;
      else
        st.atry[lista[i]] = t;
    }
  }
  // covar and da serve as scratch space here: they receive the curvature matrix and gradient
  // vector of the trial. The step in da must already be in atry by now, as it is overwritten.
  mrqcof(x, y, sig, ndata, st.atry, ma, lista, mfit, covar, st.da, chisq, funcs);
  // Only a strictly lower chi-square is accepted, and then the trial's matrix, vector and
  // parameters become current. Otherwise a, alpha and beta stay as they were and only the damping
  // changes: from 0.001 it goes to 0.0001 after a success and to 0.01 after a failure.
  if (*chisq < st.ochisq) {
    *alamda = static_cast<float>(*alamda * 0.1);
    st.ochisq = *chisq;
    for (int j = 1; j <= mfit; ++j) {
      for (int k = 1; k <= mfit; ++k) alpha[j][k] = covar[j][k];
      st.beta[j] = st.da[j];
      a[lista[j]] = st.atry[lista[j]];
    }
  } else {
    *alamda = static_cast<float>(*alamda * 10.0);
    *chisq = st.ochisq;
  }
  return 1;
}

}  // namespace

// Prints to stderr and returns, so it does not stop the program; each caller must itself leave
// with a null pointer, a zero or an error flag.
void nrerror(const char* text) {
  std::fprintf(stderr, "EEEEEeeeaaaaaaarrrrrrrrgggggghhhhhh !!!!!!!\n");
  std::fprintf(stderr, "Numerical Recipes run-time error...\n");
  std::fprintf(stderr, "%s\n", text);
}

float* vector(int nl, int nh) { return RangeAlloc<float>(nl, nh, "allocation failure in vector()"); }
int* ivector(int nl, int nh) { return RangeAlloc<int>(nl, nh, "allocation failure in ivector()"); }
double* dvector(int nl, int nh) { return RangeAlloc<double>(nl, nh, "allocation failure in dvector()"); }
float** matrix(int nrl, int nrh, int ncl, int nch) {
  return MatrixAlloc<float>(nrl, nrh, ncl, nch, "allocation failure 1 in matrix()", "allocation failure 2 in matrix()");
}
double** dmatrix(int nrl, int nrh, int ncl, int nch) {
  return MatrixAlloc<double>(nrl, nrh, ncl, nch, "allocation failure 1 in dmatrix()",
                             "allocation failure 2 in dmatrix()");
}
int** imatrix(int nrl, int nrh, int ncl, int nch) {
  return MatrixAlloc<int>(nrl, nrh, ncl, nch, "allocation failure 1 in imatrix()", "allocation failure 2 in imatrix()");
}
// The new row pointers lead into the rows of a, so writes show in both and a must outlive the
// result. With oldrl = 2, oldcl = 3 and newrl = newcl = 1, m[1][1] is a[2][3].
float** submatrix(float** a, int oldrl, int oldrh, int oldcl, int /*oldch*/, int newrl, int newcl) {
  float** m = RangeAlloc<float*>(newrl, newrl + oldrh - oldrl, "allocation failure in submatrix()");
  if (!m) return nullptr;
  for (int i = oldrl, j = newrl; i <= oldrh; ++i, ++j) m[j] = a[i] + oldcl - newcl;
  return m;
}
// Lays row pointers over a contiguous block stored row by row, whose first value is a[0]. With 3
// columns and both ranges starting at 1, m[2][1] is a + 3 - 1 + 1, that is a[3].
float** convert_matrix(float* a, int nrl, int nrh, int ncl, int nch) {
  float** m = RangeAlloc<float*>(nrl, nrh, "allocation failure in convert_matrix()");
  if (!m) return nullptr;
  const int ncol = nch - ncl + 1;
  for (int i = 0, j = nrl; j <= nrh; ++i, ++j) m[j] = a + ncol * i - ncl;
  return m;
}
void free_vector(float* v, int nl, int /*nh*/) { RangeFree(v, nl); }
void free_ivector(int* v, int nl, int /*nh*/) { RangeFree(v, nl); }
void free_dvector(double* v, int nl, int /*nh*/) { RangeFree(v, nl); }
void free_matrix(float** m, int nrl, int nrh, int ncl, int /*nch*/) { MatrixFree(m, nrl, nrh, ncl); }
void free_dmatrix(double** m, int nrl, int nrh, int ncl, int /*nch*/) { MatrixFree(m, nrl, nrh, ncl); }
void free_imatrix(int** m, int nrl, int nrh, int ncl, int /*nch*/) { MatrixFree(m, nrl, nrh, ncl); }
// Frees the row table alone, since the numbers belong to the matrix it was cut from.
void free_submatrix(float** b, int nrl, int /*nrh*/, int /*ncl*/, int /*nch*/) { RangeFree(b, nrl); }
void free_convert_matrix(float** b, int nrl, int /*nrh*/, int /*ncl*/, int /*nch*/) { RangeFree(b, nrl); }

// Solves in place: a is replaced by its inverse and the m columns of b by the solutions. On a
// return of 0 both may be partly reduced and must not be used.
int gaussj(float** a, int n, float** b, int m) {
  int* indxc = ivector(1, n);
  int* indxr = ivector(1, n);
  int* ipiv = ivector(1, n);
  auto done = [&](int result) {
    free_ivector(ipiv, 1, n);
    free_ivector(indxr, 1, n);
    free_ivector(indxc, 1, n);
    return result;
  };
  if (!indxc || !indxr || !ipiv) return done(0);
  for (int j = 1; j <= n; ++j) ipiv[j] = 0;
  for (int i = 1; i <= n; ++i) {
    float big = 0.0f;
    int irow = 1, icol = 1;
    for (int j = 1; j <= n; ++j) {
      // ipiv[j] is 1 once column j has been pivoted. The search covers the rows and columns still
      // unused and takes the largest absolute value, which limits the growth of rounding errors.
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j, icol = k;
          }
        } else if (ipiv[k] > 1) {
          nrerror("GAUSSJ: Singular Matrix-1");
          return done(0);
        }
      }
    }
    ++ipiv[icol];
    // The row exchange puts the pivot on the diagonal. The columns are not moved; indxr and indxc
    // record the pair so that the inverse can be reordered at the end.
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow, indxc[i] = icol;
    if (a[icol][icol] == 0.0f) {
      nrerror("GAUSSJ: Singular Matrix-2");
      return done(0);
    }
    const float pivinv = 1.0f / a[icol][icol];
    // Setting the pivot to 1 before the scaling lets the inverse grow in the place of the columns
    // already reduced, so no second matrix is needed.
    a[icol][icol] = 1.0f;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    // Clears the column above and below the pivot, so b holds the solutions without any
    // back-substitution.
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const float dum = a[ll][icol];
      a[ll][icol] = 0.0f;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
      for (int l = 1; l <= m; ++l) b[ll][l] -= b[icol][l] * dum;
    }
  }
  // The inverse comes out with its columns permuted by the row exchanges; they are undone in the
  // reverse order of the exchanges.
  for (int l = n; l >= 1; --l)
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  return done(1);
}

void covsrt(float** covar, int ma, int lista[], int mfit) {
  for (int j = 1; j < ma; ++j)
    for (int i = j + 1; i <= ma; ++i) covar[i][j] = 0.0f;
  // Moves the packed values from the upper triangle to their final places in the lower one, so
  // nothing still to be read is overwritten. With lista = {3, 1}, covar[1][2] goes to covar[3][1].
  for (int i = 1; i < mfit; ++i)
    for (int j = i + 1; j <= mfit; ++j) {
      if (lista[j] > lista[i])
        covar[lista[j]][lista[i]] = covar[i][j];
      else
        covar[lista[i]][lista[j]] = covar[i][j];
    }
  // The diagonal is parked in row 1 before being dealt out by lista, as writing directly could
  // overwrite entries not yet moved. covar[1][1] is kept apart because that cell is cleared and
  // may be a target too.
  const float swap = covar[1][1];
  for (int j = 1; j <= ma; ++j) {
    covar[1][j] = covar[j][j];
    covar[j][j] = 0.0f;
  }
  covar[lista[1]][lista[1]] = swap;
  for (int j = 2; j <= mfit; ++j) covar[lista[j]][lista[j]] = covar[1][j];
  // Mirrors the lower triangle, which also wipes the values parked in row 1. Parameters that were
  // not fitted end with zero rows and columns.
  for (int j = 2; j <= ma; ++j)
    for (int i = 1; i < j; ++i) covar[i][j] = covar[j][i];
}

void mrqcof(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** alpha,
            float beta[], float* chisq, FitFunc funcs) {
  // funcs receives room for the derivatives of all ma parameters; lista then picks those that are
  // fitted.
  float* dyda = vector(1, ma);
  if (!dyda) return;
  for (int j = 1; j <= mfit; ++j) {
    for (int k = 1; k <= j; ++k) alpha[j][k] = 0.0f;
    beta[j] = 0.0f;
  }
  *chisq = 0.0f;
  for (int i = 1; i <= ndata; ++i) {
    float ymod = 0.0f;
    funcs(x[i], a, &ymod, dyda, ma);
    // Each point is weighted by 1 / sig squared, so every sig must be nonzero. A deviation of 2
    // with sig = 0.5 adds 4 * 4 = 16 to chi-square.
    const float sig2i = 1.0f / (sig[i] * sig[i]);
    const float dy = y[i] - ymod;
    for (int j = 1; j <= mfit; ++j) {
      const float wt = dyda[lista[j]] * sig2i;
      for (int k = 1; k <= j; ++k) alpha[j][k] += wt * dyda[lista[k]];
      beta[j] += dy * wt;
    }
    *chisq += dy * dy * sig2i;
  }
  for (int j = 2; j <= mfit; ++j)
    for (int k = 1; k < j; ++k) alpha[k][j] = alpha[j][k];
  free_vector(dyda, 1, ma);
}

int mrqmin(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** covar,
           float** alpha, float* chisq, FitFunc funcs, float* alamda) {
  return MrqStep(mrq_state, false, x, y, sig, ndata, a, ma, lista, mfit, covar, alpha, chisq, funcs, alamda);
}

int emrqmin(float x[], float y[], float sig[], int ndata, float a[], int ma, int lista[], int mfit, float** covar,
            float** alpha, float* chisq, FitFunc funcs, float* alamda) {
  return MrqStep(emrq_state, true, x, y, sig, ndata, a, ma, lista, mfit, covar, alpha, chisq, funcs, alamda);
}

float brent(float (*f)(float), float* xmin, int* error, double ax, double bx, double cx, double tol) {
  constexpr float kGold = 0.381966f;
  constexpr double kTiny = 1e-10;
  const float ftol = static_cast<float>(tol);
  float a = static_cast<float>(ax < cx ? ax : cx), b = static_cast<float>(ax > cx ? ax : cx);
  // x is the best point so far, w the second best and v the earlier value of w. The minimum is
  // kept between a and b, which may be given in either order.
  float x = static_cast<float>(bx), w = x, v = x;
  float fx = f(x), fw = fx, fv = fx;
  float d = 0.0f, e = 0.0f;
  for (int iter = 1; iter <= 100; ++iter) {
    const float xm = 0.5f * (a + b);
    const float tol1 = static_cast<float>(ftol * std::fabs(x) + kTiny), tol2 = 2.0f * tol1;
    // True when the farther end of the bracket lies within tol2 of x, as that distance is |x - xm|
    // plus half the width.
    if (std::fabs(x - xm) <= tol2 - 0.5f * (b - a)) {
      *xmin = x;
      return fx;
    }
    bool golden = true;
    if (std::fabs(e) > tol1) {
      // A parabola through x, v and w.
      const float r = (x - w) * (fx - fv);
      float q = (x - v) * (fx - fw);
      float p = (x - v) * q - (x - w) * r;
      q = 2.0f * (q - r);
      if (q > 0.0f) p = -p;
      q = std::fabs(q);
      const float etemp = e;
      e = d;
      // The parabola's step p / q is taken only if it is under half the step before last and lands
      // inside the bracket. With q = 0 the first test holds, so the division is never reached.
      if (!(std::fabs(p) >= std::fabs(0.5f * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        d = p / q;
        const float u = x + d;
        if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
        golden = false;
      }
    }
    if (golden) {
      e = x >= xm ? a - x : b - x;
      d = kGold * e;
    }
    // f is not evaluated closer to x than tol1, where rounding would hide the difference between
    // the two values.
    const float u = std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d);
    const float fu = f(u);
    if (fu <= fx) {
      if (u >= x)
        a = x;
      else
        b = x;
      v = w, w = x, x = u;
      fv = fw, fw = fx, fx = fu;
    } else {
      if (u < x)
        a = u;
      else
        b = u;
      if (fu <= fw || w == x) {
        v = w, w = u;
        fv = fw, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  // The best point found is still returned. *error is written only on failure, so the caller must
  // clear it before the call.
  nrerror("Too many iterations in BRENT");
  *error = 1;
  *xmin = x;
  return fx;
}

float zbrent(float (*func)(double), int* error, double x1, double x2, double tol) {
  float a = static_cast<float>(x1), b = static_cast<float>(x2);
  float fa = func(a), fb = func(b);
  if (fb * fa > 0.0f) {
    nrerror("Root must be bracketed in ZBRENT");
    *error = 1;
  }
  float c = b, fc = fb, d = 0.0f, e = 0.0f;
  for (int iter = 1; iter <= 100; ++iter) {
    // Keeps the root between b and c. As c starts equal to b, the first pass always comes here
    // unless fb is zero, and c becomes the other end a.
    if (fb * fc > 0.0f) {
      c = a, fc = fa;
      e = d = b - a;
    }
    // Makes b the end with the smaller function value, as it is the estimate returned. Afterwards
    // a equals c, so the next interpolation is a secant.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = static_cast<float>(6e-8 * std::fabs(b) + 0.5 * tol);
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0.0f) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      // Inverse quadratic interpolation, or the secant when a == c.
      const float s = fb / fa;
      float p, q;
      if (a == c) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        const float qq = fa / fc, r = fb / fc;
        p = s * (2.0f * xm * qq * (qq - r) - (b - a) * (r - 1.0f));
        q = (qq - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      // The sign moves into q and p becomes positive, so the bounds below can be compared without
      // dividing.
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      const float min1 = 3.0f * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      // Accepts the step if it stays within about three quarters of the way from b to c and is
      // under half the step before last; otherwise the interval is bisected.
      if (2.0f * p < (min1 < min2 ? min1 : min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b, fa = fb;
    // Moves by at least tol1 towards c, so that the search cannot stall on tiny steps.
    b += std::fabs(d) > tol1 ? d : Sign(tol1, xm);
    fb = func(b);
  }
  nrerror("Maximum number of iterations exceeded in ZBRENT");
  *error = 1;
  return 0.0f;
}

// Solves the tridiagonal system for the second derivatives at the knots. The x values must be
// distinct and in order, since their differences are divisors. With n below 2, y2 is left
// untouched.
void spline(float x[], float y[], int n, double yp1, double ypn, float y2[]) {
  if (n < 2) return;
  float* u = vector(1, n - 1);
  if (!u) return;
  // An end slope above 9.9e29 asks for a natural end, with second derivative zero; any other value
  // is used as the slope there.
  if (yp1 > 9.9e29) {
    y2[1] = u[1] = 0.0f;
  } else {
    y2[1] = -0.5f;
    u[1] = static_cast<float>((3.0 / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1));
  }
  // Forward elimination: y2 holds the factors for the back-substitution and u the reduced
  // right-hand sides. For x = 1, 2, 3 and y = 0, 1, 0 with natural ends, sig = 0.5 and p = 2,
  // giving y2[2] = -0.25 and u[2] = -3.
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const float p = sig * y2[i - 1] + 2.0f;
    y2[i] = (sig - 1.0f) / p;
    u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = (6.0f * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
  }
  float qn = 0.0f, un = 0.0f;
  if (!(ypn > 9.9e29)) {
    qn = 0.5f;
    un = static_cast<float>((3.0 / (x[n] - x[n - 1])) * (ypn - (y[n] - y[n - 1]) / (x[n] - x[n - 1])));
  }
  y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0f);
  // Must run downwards, as each value needs the finished one above it. In the example y2[3] = 0,
  // so y2[2] = -0.25 * 0 - 3 = -3 and y2[1] = 0.
  for (int k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
  free_vector(u, 1, n - 1);
}
