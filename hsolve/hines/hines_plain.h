// The elimination of a tree of compartments (no symcompartment work slots)
// run straight from its op list, with the assembly of the rows and the
// hand-out of the solution folded into its two passes.
//
// The op list of such a tree holds only codes 0 j (eliminate row j/2 into
// the current row), 1 and 2 (store, advance by one or two rows) and 7 in
// its forward part, and 0 j 6 per row, from row n-2 down, in its backward
// part. A row is assembled (src.Row) just before the forward pass needs it,
// and its solution handed out (src.Solved) as the backward pass finds it,
// so that the work of each row overlaps the chain of divisions the
// elimination waits on.
//
// What the forward part derives from the diagonals alone (the factor of
// each elimination, the eliminated diagonals and their reciprocals) is kept
// from step to step: a step whose assembled diagonals are those of the last
// step reduces only the right-hand side with the kept factors, which gives
// the same result, bit for bit, as the full elimination. A cell whose
// diagonals changed at the last step (its conductances move) is taken to
// change again: its rows are assembled as the full elimination reaches
// them; a cell at rest has them assembled first and compared.
#pragma once

#include "hsolve/hines/hines.h"

namespace hines_plain {

// Bits of HinesStep::flags, per solver position.
constexpr unsigned char kSpecial = 1;   // channels to sum or messages to walk in its record
constexpr unsigned char kExported = 2;  // its Vm is written into its record every step

// The forward part on every row, keeping what the diagonals give; with
// `assemble`, each row is assembled (and its diagonal compared with the
// kept one) just before it is needed. True when a diagonal changed.
template <bool assemble, class Source>
bool Full(Hsolve* h, HinesStep* st, Source& src, int* root, double* root_b) {
  double* res = h->results;
  double* kept = st->kept.data();
  double* elim = st->elim.data();
  double* inv = st->inv.data();
  double* factors = st->factor.data();  // one per code 0 of the forward part, in order
  const int* f = h->funcs;
  const double* r = h->ravals;
  bool changed = false;
  // Rows are taken one at a time in order: code 1 reaches one new row,
  // code 2 two (a leaf that no code stores, then the row after it).
  auto take = [&](int i) __attribute__((always_inline)) {
    if constexpr (assemble) {
      src.Row(i);
      const double D = res[2 * i + 1];
      changed |= D != kept[i];
      kept[i] = D;
    }
  };
  take(0);
  take(1);
  // Row 0 is a leaf that no code stores.
  elim[0] = res[1];
  inv[0] = 1.0 / res[1];
  int row = 1;
  int last = -1;  // results index of the row stored last
  double b = res[2], d = res[3], last_b = 0.0, last_d = 0.0;
  for (;;) {
    const int code = *f++;
    if (code == 0) {
      const int j = *f++;
      const bool just = j == last;
      const double factor = *factors++ = r[0] / (just ? last_d : res[j + 1]);
      d -= r[1] * factor;
      b -= (just ? last_b : res[j]) * factor;
      r += 2;
    } else if (code == 7) {
      break;
    } else {
      res[2 * row] = last_b = b;
      res[2 * row + 1] = last_d = elim[row] = d;
      inv[row] = 1.0 / d;
      last = 2 * row;
      row += code;  // code 1: the next row; code 2: the one after it, a leaf no code stores
      if (code == 2) {
        take(row - 1);
        elim[row - 1] = res[2 * row - 1];
        inv[row - 1] = 1.0 / res[2 * row - 1];
      }
      take(row);
      b = res[2 * row];
      d = res[2 * row + 1];
    }
  }
  // The root: its eliminated diagonal stays out of results.
  elim[row] = d;
  inv[row] = 1.0 / d;
  *root = row;
  *root_b = b;
  return changed;
}

// The forward part with the kept factors: only the right-hand side.
inline void Kept(Hsolve* h, const HinesStep* st, int* root, double* root_b) {
  double* res = h->results;
  const double* elim = st->elim.data();
  const double* factors = st->factor.data();
  const int* f = h->funcs;
  int row = 1, last = -1;
  double b = res[2], last_b = 0.0;
  for (;;) {
    const int code = *f++;
    if (code == 0) {
      const int j = *f++;
      b -= (j == last ? last_b : res[j]) * *factors++;
    } else if (code == 7) {
      break;
    } else {
      res[2 * row] = last_b = b;
      res[2 * row + 1] = elim[row];
      last = 2 * row;
      row += code;
      b = res[2 * row];
    }
  }
  *root = row;
  *root_b = b;
}

// Runs the elimination on h->results. src.Rows() leaves every row's
// right-hand side and diagonal in results[2i] and results[2i+1], src.Row(i)
// those of row i; src.Solved(i, x) gets the solution of row i, also left in
// results[2i]. Source::kRowByRow says whether src.Row does the work of the
// row; rows that were all there before the step are compared in one plain
// loop, cheaper than a comparison per row inside the elimination.
// src.FixedRest() is true when only the special rows' diagonals can differ
// from the last step's (the others' are constant until new constants or new
// flags, after which the next step compares every row). With all_dirty
// nothing kept is trusted (new constants, first step).
template <class Source>
void Solve(Hsolve* h, HinesStep* st, Source& src, bool all_dirty) {
  double* res = h->results;
  const int n = h->ncompts;
  if (h->funcs[0] == 7) {
    src.Rows();
    res[0] = res[0] / res[1];
    src.Solved(0, res[0]);
    return;
  }
  int root = 0;
  double b = 0.0;
  if (Source::kRowByRow && (all_dirty || st->moving)) {
    st->moving = Full<true>(h, st, src, &root, &b);
  } else {
    src.Rows();
    bool changed = false;
    double* kept = st->kept.data();
    // Where the source says so, the rows it does not mark special have
    // their constant diagonals again.
    const unsigned char* flags = st->flags.data();
    const bool fixed_rest = src.FixedRest();
    for (int i = fixed_rest && st->nspecial == 0 ? n : 0; i < n; ++i) {
      if (fixed_rest && !(flags[i] & kSpecial)) continue;
      const double D = res[2 * i + 1];
      changed |= D != kept[i];
      kept[i] = D;
    }
    if (changed || all_dirty)
      Full<false>(h, st, src, &root, &b);
    else
      Kept(h, st, &root, &b);
    st->moving = changed;
  }
  const double* inv = st->inv.data();
  double last_x = res[2 * root] = b * inv[root];
  src.Solved(root, last_x);
  // Each row from its parent's solution: codes 0 j 6 from row n-2 down,
  // after the forward part's codes and constants.
  const int* f = h->funcs + st->back;
  const double* r = h->ravals + 2 * st->eliminations;
  int last = 2 * root;
  for (int k = n - 2; k >= 0; --k, f += 3, ++r) {
    const int j = f[1];
    const double x = (res[2 * k] - *r * (j == last ? last_x : res[j])) * inv[k];
    last_x = res[2 * k] = x;
    last = 2 * k;
    src.Solved(k, x);
  }
}

}  // namespace hines_plain
