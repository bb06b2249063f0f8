// Hines numbering, the elimination compiler and its interpreter.
//
// One implicit step of the cable is a linear system with one row per
// compartment. Numbered so that every compartment comes after all of its
// descendants, Gaussian elimination from row 0 upwards creates no fill-in
// for a tree of compartments (and a bounded amount at the junctions of
// symcompartments). The elimination is compiled once per RESET into a
// straight-line op list (funcs) with its constants (ravals); each step runs
// that list over results, which holds per row the right-hand side and the
// diagonal.
//
// Op codes. Forward part: 0 j eliminate row j/2 into the current row;
// 1 store the current row, next row current; 2 store, the row after the
// next current; 3 k ravals[k] -= constant * factor; 4 k ravals[k] :=
// constant; 5 a b ravals[b] -= ravals[a] * factor; 7 solve the last row,
// start the backward part. Backward part: 0 j rhs -= constant * x(j/2);
// 5 a b rhs -= ravals[a] * results[b]; 6 x := rhs / diagonal, previous row
// current; 7 end.
//
// Every constant is formed in double precision from the single-precision
// fields. (A coupling whose product of two fields is rounded to single
// precision no longer matches its partner row's, so that axial current is
// not conserved: on a sealed 100-compartment cable that moves the steady
// state by 1.6e-6 of its value.)
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "hsolve/hines/hines.h"
#include "hsolve/hines/hines_layout.h"
#include "hsolve/hines/hines_plain.h"

using hines_layout::Compartment;

namespace {

// The compiler: both passes walk the rows in the same order. The counting
// pass only advances the write positions, taking the larger of the two
// alternatives where the choice depends on bookkeeping of the filling pass
// (so its lengths are upper bounds for symcompartments).
class Compiler {
 public:
  Compiler(Hsolve* h, bool counting) : h_(h), counting_(counting), n_(h->ncompts) {}

  int Run();

 private:
  Compartment* At(int i) const { return static_cast<Compartment*>(h_->compts[h_->elmnum[i]]); }
  double Ra(int i) const { return At(i)->Ra; }
  double Cm(int i) const { return At(i)->Cm; }

  void Code(int v) {
    if (!counting_ && c_ < h_->nfuncs) funcs_[c_] = v;
    ++c_;
  }
  // Appends a constant; returns its slot.
  int Constant(double v) {
    if (!counting_ && r_ < h_->nravals) ravals_[r_] = v;
    return r_++;
  }
  int Bug(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void Tree();
  int CompartmentRows();
  int SymRows();
  // The steps of SymRows.
  void SymTables();
  int SymForward();
  int SymSlotsResolved();
  int SymBackward();
  // A lower row's coupling to a higher one (its parent, or a sibling above),
  // and the couplings of the forward and backward parts.
  double Up(int i, int p) const { return -dt_ / (Cm(i) * Ra(p) * v_[i]); }
  double ToParent(int i, int p) const { return -dt_ / (Ra(p) * Cm(i) * v_[i]); }
  double ToChild(int p, int i) const { return -dt_ / (Ra(i) * Cm(p) * w_[p]); }
  double ToSibling(int i, int s) const { return -dt_ / (Ra(s) * Cm(i) * v_[i]); }

  // ravptr bookkeeping of the symcompartment compiler, per position: entry
  // 0 the coupling to the parent, 1..e the children, e+1..2e the siblings.
  int& Entry(int i, int k) { return h_->ravptr[i][k]; }
  int ChildEntry(int m) const { return 1 + m; }
  int SiblingEntry(int m) const { return e_ + 1 + m; }
  // Sets the pending code-4 operand at funcs[loc] and every later operand
  // that refers to it (written as -loc) to the slot; false when none does.
  bool Resolve(int loc, int slot);

  Hsolve* h_;
  bool counting_;
  int n_;
  int c_ = 0, r_ = 0;
  int* funcs_ = nullptr;
  double* ravals_ = nullptr;
  double dt_ = 0;
  int e_ = 1;
  std::vector<int> parent_;               // by position; -1 for the root
  // By position: children, ascending; all rows in one array (a vector of
  // its own per row would double the compiler's passing memory on a cable).
  struct Rows {
    std::vector<int> start, items;
    std::span<const int> operator[](int i) const {
      return {items.data() + start[static_cast<size_t>(i)], items.data() + start[static_cast<size_t>(i) + 1]};
    }
  } kids_;
  std::vector<int> sib_;                  // by position: index among the parent's children
  std::vector<double> d0_, v_, w_;
};

int Compiler::Bug(const char* format, ...) {
  std::printf("Error in %s: ", h_->name ? h_->name : "");
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
  return -1;
}

void Compiler::Tree() {
  parent_.assign(static_cast<size_t>(n_), -1);
  sib_.assign(static_cast<size_t>(n_), 0);
  kids_.start.assign(static_cast<size_t>(n_) + 1, 0);
  for (int c = 0; c < n_; ++c) {
    int i = h_->hnum[c];
    if (h_->parents[c] >= 0) parent_[i] = h_->hnum[h_->parents[c]];
    kids_.start[static_cast<size_t>(i) + 1] = h_->nkids[c];
  }
  for (size_t i = 0; i < static_cast<size_t>(n_); ++i) kids_.start[i + 1] += kids_.start[i];
  kids_.items.assign(static_cast<size_t>(kids_.start.back()), 0);
  for (int c = 0; c < n_; ++c) {
    int* row = kids_.items.data() + kids_.start[static_cast<size_t>(h_->hnum[c])];
    for (int k = 0; k < h_->nkids[c]; ++k) row[k] = h_->hnum[h_->kids[c][k]];
    std::sort(row, row + h_->nkids[c]);
  }
  e_ = 1;
  for (int i = 0; i < n_; ++i) e_ = std::max(e_, static_cast<int>(kids_[i].size()));
}

int Compiler::Run() {
  dt_ = h_step(h_);
  Tree();
  for (int i = 0; i < n_; ++i) {
    if (parent_[i] < 0) continue;
    const std::span<const int> row = kids_[parent_[i]];
    auto at = std::find(row.begin(), row.end(), i);
    if (at == row.end()) return Bug("Bug #0 in hines_init %d %d.\n", i, static_cast<int>(row.size()));
    sib_[i] = static_cast<int>(at - row.begin());
  }
  if (!counting_) {
    if (!h_->funcs) h_->funcs = Zeroed<int>(h_->nfuncs);
    if (!h_->ravals) h_->ravals = Zeroed<double>(h_->nravals);
    funcs_ = h_->funcs;
    ravals_ = h_->ravals;
  }
  // The symcompartment elimination joins at most two children to a row.
  for (int i = 0; h_->symflag && counting_ && i < n_; ++i)
    if (kids_[i].size() > 2) {
      SetupError(h_,
                 "symcompartment %s has %d child compartments in the path; the solver takes at most 2 per "
                 "symcompartment: use compartments for a cell whose soma has more branches.\n",
                 Pathname(At(i)), static_cast<int>(kids_[i].size()));
      return -1;
    }
  d0_.assign(static_cast<size_t>(n_), 0.0);
  for (int i = 0; i < n_; ++i) d0_[i] = 1.0 + dt_ / (static_cast<double>(At(i)->Rm) * Cm(i));
  int status = h_->symflag ? SymRows() : CompartmentRows();
  if (status != 0) return status;
  // The counting pass sized both lists; a longer program is a fault of the
  // compiler, never run.
  if (!counting_ && (c_ > h_->nfuncs || r_ > h_->nravals))
    return Bug("elimination program longer than counted: %d > %d ops or %d > %d constants.\n", c_, h_->nfuncs, r_,
               h_->nravals);
  if (counting_) {
    h_->nfuncs = c_;
    h_->nravals = r_;
  } else {
    h_program_changed();
    double* diag = h_->diagonals;
    for (int i = 0; i < n_ && diag; ++i) diag[i] = d0_[i];
    // The compiled modes keep D0 in the last slot of each compartment's
    // block of chip.
    if (h_->chip && h_->compchips)
      for (int i = 0; i < n_; ++i) h_->chip[(i + 1 < n_ ? h_->compchips[i + 1] : h_->nchips) - 1] = d0_[i];
  }
  return 0;
}

int Compiler::CompartmentRows() {
  bool after2 = false;
  for (int u = 0; u < n_; ++u) {
    const bool skip = after2;
    after2 = false;
    if (u > 1 && !skip) {
      if (!kids_[u].empty()) {
        Code(1);
      } else {
        Code(2);
        after2 = true;
      }
    }
    for (int k : kids_[u]) {
      Code(0);
      Code(2 * k);
      // The axial resistance between parent and child is the child's Ra.
      double a = -dt_ / (Ra(k) * Cm(u));
      double b = -dt_ / (Ra(k) * Cm(k));
      Constant(a);
      Constant(b);
      d0_[u] -= a;
      d0_[k] -= b;
    }
  }
  Code(7);
  for (int k = n_ - 2; k >= 0; --k) {
    Code(0);
    Code(2 * parent_[k]);
    Constant(-dt_ / (Ra(k) * Cm(k)));
    Code(6);
  }
  Code(7);
  return 0;
}

bool Compiler::Resolve(int loc, int slot) {
  funcs_[loc] = slot;
  bool referred = false;
  // Walk the codes after the code 4 whose operand sits at loc.
  for (int p = loc + 1; p < c_;) {
    switch (funcs_[p]) {
      case 0:
      case 4:
        p += 2;
        break;
      case 3:
        if (funcs_[p + 1] == -loc) {
          funcs_[p + 1] = slot;
          referred = true;
        }
        p += 2;
        break;
      case 5:
        if (funcs_[p + 2] == -loc) {
          funcs_[p + 2] = slot;
          referred = true;
        }
        p += 3;
        break;
      default:
        p += 1;
        break;
    }
  }
  return referred;
}

// The work slot tables of the rows and the junction coefficients.
void Compiler::SymTables() {
  if (!counting_) {
    for (int i = 0; i < n_; ++i) {
      std::fill(h_->ravptr[i], h_->ravptr[i] + 2 * e_ + 1, 0);
      Entry(i, 0) = -1;
    }
  } else {
    h_->ravptr = Zeroed<int*>(n_);
    for (int i = 0; i < n_; ++i) h_->ravptr[i] = Zeroed<int>(2 * e_ + 1);
  }
  // The junction coefficients: v for the row's coupling to its parent and
  // siblings, w for its coupling to its children.
  v_.assign(static_cast<size_t>(n_), 0.5);
  w_.assign(static_cast<size_t>(n_), 0.5);
  for (int i = 0; i < n_; ++i) {
    double sum = 1.0;
    for (int k : kids_[i]) sum += Ra(i) / Ra(k);
    w_[i] = 0.5 * sum;
    int p = parent_[i];
    if (p < 0) continue;
    sum = 1.0 + Ra(i) / Ra(p);
    for (int s : kids_[p])
      if (s != i) sum += Ra(i) / Ra(s);
    v_[i] = 0.5 * sum;
  }
}

// The forward part: per row its coupling to the parent, its advance code,
// its children and the elimination of its lower sibling.
int Compiler::SymForward() {
  bool after2 = false;
  for (int u = 0; u < n_; ++u) {
    const int p = parent_[u];
    // b. a later child starts the work slot of its coupling to the parent.
    bool wrote4 = false;
    if (p >= 0 && sib_[u] > 0) {
      Code(4);
      if (!counting_) Entry(u, 0) = c_;
      Code(-1);
      double a = ToParent(u, p);
      Constant(a);
      d0_[u] -= a;
      wrote4 = true;
    } else if (!counting_ && (p < 0 || kids_[p].size() == 1)) {
      Entry(u, 0) = 0;
    }
    // c. advance code
    const bool skip = after2;
    after2 = false;
    if (u > 1 && !skip) {
      if (!kids_[u].empty() || wrote4) {
        Code(1);
      } else {
        Code(2);
        after2 = true;
      }
    }
    // d. the row's children
    const std::span<const int> kids = kids_[u];
    if (!counting_ && kids.size() > 2) {
      return Bug("Bug #8 in hines_init %d %d %d: %d %d.\n", u, kids[0], kids[2], SiblingEntry(2),
                 counting_ ? 0 : Entry(kids[0], SiblingEntry(2)));
    }
    for (size_t m = 0; m < kids.size(); ++m) {
      const int k = kids[m];
      if (m == 0) {
        Code(0);
        Code(2 * k);
        double a = ToChild(u, k);
        Constant(a);
        d0_[u] -= a;
        int slot;
        if (!counting_ && Entry(k, 0) < -1) {
          slot = Constant(ravals_[-Entry(k, 0)]);
        } else {
          double b = Up(k, u);
          slot = Constant(b);
          d0_[k] -= b;
        }
        if (!counting_) Entry(k, 0) = -slot;
        if (kids.size() > 1) {
          const int k2 = kids[1];
          Code(4);
          if (!counting_) Entry(u, ChildEntry(1)) = c_;
          Code(-1);
          double a2 = ToChild(u, k2);
          Constant(a2);
          d0_[u] -= a2;
          int known = counting_ ? 0 : Entry(k, SiblingEntry(1));
          int loc = counting_ ? 1 : Entry(u, ChildEntry(1));
          if (!counting_ && known == 0)
            return Bug("Bug #3 in hines_init %d %d %d: %d %d.\n", u, k, k2, SiblingEntry(1), known);
          if (!counting_ && loc <= 0)
            return Bug("Bug #4 in hines_init %d %d %d: %d %d.\n", u, k, k2, ChildEntry(1), loc);
          Code(5);
          Code(-known);
          Code(-loc);
        }
      } else {
        Code(0);
        Code(2 * k);
        int first = Constant(0.0);
        int second = Constant(0.0);
        if (!counting_) {
          int loc = Entry(u, ChildEntry(1));
          if (loc <= 0 || funcs_[loc] != -1)
            return Bug("Bug #1 in hines_init %d %d: %d %d.\n", u, k, loc, loc > 0 ? funcs_[loc] : 0);
          if (loc >= c_ || !Resolve(loc, first))
            return Bug("Bug #-1 in hines_init %d %d: %d %d.\n", u, k, loc, c_);
          int loc2 = Entry(k, 0);
          if (loc2 <= 0 || funcs_[loc2] != -1)
            return Bug("Bug #2 in hines_init %d %d: %d %d.\n", u, k, loc2, loc2 > 0 ? funcs_[loc2] : 0);
          Resolve(loc2, second);
          Entry(u, ChildEntry(1)) = 0;
          Entry(k, 0) = -second;
        }
      }
    }
    // f. a second child eliminates its lower sibling, the first child.
    if (p >= 0 && sib_[u] > 0) {
      const std::span<const int> sibs = kids_[p];
      const int s = sibs[0];
      if (sib_[u] > 1 && !counting_) {
        int entry = counting_ ? 0 : Entry(u, SiblingEntry(1));
        return Bug("Bug #5 in hines_init %d %d: %d %d.\n", u, sibs[1], SiblingEntry(1), entry);
      }
      Code(0);
      Code(2 * s);
      double a = ToSibling(u, s);
      Constant(a);
      d0_[u] -= a;
      double b = Up(s, u);
      int slot = Constant(b);
      d0_[s] -= b;
      if (!counting_) Entry(s, SiblingEntry(sib_[u])) = -slot;
      int own = counting_ ? 1 : Entry(u, 0);
      if (!counting_ && own <= 0)
        return Bug("Bug #-7 in hines_init %d %d %d: %d %d.\n", u, s, p, 0, own);
      if (counting_) {
        // code 3 with its constant, or code 5: room for either
        c_ += 3;
        ++r_;
      } else if (Entry(s, 0) == -1) {
        Code(3);
        Code(-own);
        double c = Up(s, p);
        int cs = Constant(c);
        d0_[s] -= c;
        Entry(s, 0) = -cs;
      } else {
        if (Entry(s, 0) == 0) return Bug("Bug #7 in hines_init %d %d %d %d: %d.\n", u, s, p, 0, Entry(s, 0));
        Code(5);
        Code(-Entry(s, 0));
        Code(-own);
      }
      for (size_t t = 2; t < sibs.size() && !counting_; ++t) {
        int entry = Entry(s, SiblingEntry(static_cast<int>(t)));
        return Bug("Bug #8 in hines_init %d %d %d: %d %d.\n", u, s, sibs[t], SiblingEntry(static_cast<int>(t)),
                   entry);
      }
    }
  }
  return 0;
}

// Every work slot of the forward part resolved.
int Compiler::SymSlotsResolved() {
  if (!counting_) {
    for (int q = 0; q < c_; ++q)
      if (funcs_[q] < 0) return Bug("Bug #9 in hines_init %d: %d.\n", q, funcs_[q]);
    for (int i = 0; i < n_; ++i) {
      if (i > 0 && Entry(i, 0) == -1) return Bug("Bug #10 in hines_init %d %d: %d.\n", i, 0, -1);
      for (int k = 1; k < e_; ++k)
        if (Entry(i, k) != 0) return Bug("Bug #10 in hines_init %d %d: %d.\n", i, k, Entry(i, k));
      for (int k = e_; k <= 2 * e_; ++k)
        if (Entry(i, k) == -1) return Bug("Bug #10 in hines_init %d %d: %d.\n", i, k, Entry(i, k));
    }
  }
  return 0;
}

// The backward part: each row from its parent (and its first sibling's).
int Compiler::SymBackward() {
  for (int k = n_ - 2; k >= 0; --k) {
    const int p = parent_[k];
    const std::span<const int> sibs = kids_[p];
    if (counting_) {
      // code 5, or code 0 with a new constant: room for either
      c_ += 3;
      ++r_;
      if (sib_[k] == 0 && sibs.size() > 1) c_ += 3;
      c_ += 1;
      continue;
    }
    if (sib_[k] == 1) {
      if (Entry(k, 0) >= 0) return Bug("Bug #11 in hines_init %d %d: %d.\n", k, 0, Entry(k, 0));
      Code(5);
      Code(-Entry(k, 0));
      Code(2 * p);
    } else {
      Code(0);
      Code(2 * p);
      Constant(ToParent(k, p));
    }
    if (sib_[k] == 0 && sibs.size() > 1) {
      int entry = Entry(k, SiblingEntry(1));
      if (entry >= 0) return Bug("Bug #12 in hines_init %d %d %d: %d.\n", k, sibs[1], SiblingEntry(1), entry);
      Code(5);
      Code(-entry);
      Code(2 * sibs[1]);
    }
    Code(6);
  }
  return 0;
}

int Compiler::SymRows() {
  SymTables();
  if (SymForward() != 0) return -1;
  Code(7);
  if (SymSlotsResolved() != 0) return -1;
  if (SymBackward() != 0) return -1;
  Code(7);
  return 0;
}

}  // namespace

double h_step(const Hsolve* h) {
  const bool crank = h->object && h->object->method == HINES_CRANK_NICOLSON;
  return crank ? h->dt / 2 : h->dt;
}

int do_hnum(Hsolve* h, int root) {
  // Depth first with an explicit stack, so that a long cable does not
  // deepen the call stack: a compartment, then its leaf children in path
  // order, then the subtrees of its other children in path order.
  int next = h->ncompts - 1, numbered = 0;
  std::vector<int> pending{root};
  std::vector<bool> seen(static_cast<size_t>(h->ncompts), false);
  auto give = [&](int c) {
    seen[c] = true;
    h->hnum[c] = next;
    h->elmnum[next] = c;
    --next;
    ++numbered;
  };
  while (!pending.empty()) {
    int c = pending.back();
    pending.pop_back();
    if (seen[c]) continue;
    give(c);
    for (int k = 0; k < h->nkids[c]; ++k) {
      int kid = h->kids[c][k];
      if (h->nkids[kid] == 0 && !seen[kid]) give(kid);
    }
    for (int k = h->nkids[c] - 1; k >= 0; --k) {
      int kid = h->kids[c][k];
      if (h->nkids[kid] > 0) pending.push_back(kid);
    }
  }
  return numbered;
}

void h_sort_kids(Hsolve* h) {
  for (int c = 0; c < h->ncompts; ++c) {
    if (h->nkids[c] < 2) continue;
    std::sort(h->kids[c], h->kids[c] + h->nkids[c], [h](int a, int b) { return h->hnum[a] < h->hnum[b]; });
  }
}

int h_funcs_init(Hsolve* h) {
  if (h->nfuncs == 0) {
    h->nravals = 0;
    return Compiler(h, true).Run();
  }
  return Compiler(h, false).Run();
}

int h2_init(Hsolve* h) {
  const int n = h->ncompts;
  h->vm = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  if (h->numnodes == 0) {
    h->results = static_cast<double*>(std::calloc(static_cast<size_t>(2 * n), sizeof(double)));
    h->vmlast = h->vm + (n - 1);
    if (h->chanmode == 0 || h->chanmode == 1)
      h->diagonals = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
  }
  return 0;
}

namespace {

// Bumped by every filling pass: a kept elimination belongs to the constants
// of one pass (duplicates share their source's constants).
unsigned long program_generation = 1;

}  // namespace

void h_step_init(Hsolve* h) {
  h_step_free(h);
  const int n = h->ncompts;
  HinesStep* st = new HinesStep;
  const double dt = h_step(h);
  // Only the element-based modes assemble the rows from these; the
  // compiled modes hold their own constants in the op stream.
  if (ElementMode(h)) {
    st->k.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) st->k[i] = dt / static_cast<const Compartment*>(h->compts[h->elmnum[i]])->Cm;
  }
  st->kept.assign(static_cast<size_t>(n), 0.0);
  st->elim.assign(static_cast<size_t>(n), 0.0);
  st->inv.assign(static_cast<size_t>(n), 0.0);
  st->flags.assign(static_cast<size_t>(n), 0);
  st->generation = 0;
  st->plain = !h->symflag && h->funcs;
  h->stepdata = st;
  // Count the eliminations of the forward part and find the rows that no
  // code stores (their diagonal is never eliminated).
  std::vector<bool> stored(st->plain ? 0 : static_cast<size_t>(n), false);
  size_t eliminations = 0;
  int row = 1;
  for (const int* f = h->funcs; f && *f != 7;) {
    switch (*f) {
      case 0: ++eliminations; f += 2; break;
      case 1: if (!st->plain) stored[row] = true; ++row; f += 1; break;
      case 2: if (!st->plain) stored[row] = true; row += 2; f += 1; break;
      case 3: case 4: f += 2; break;
      case 5: f += 3; break;
      default: f = nullptr; break;
    }
  }
  st->eliminations = eliminations;
  st->factor.assign(eliminations, 0.0);
  if (st->plain) {
    const int* f = h->funcs;
    while (*f != 7) f += *f == 0 ? 2 : 1;
    st->back = static_cast<size_t>(f + 1 - h->funcs);
    return;
  }
  for (int i = 0; i + 1 < n; ++i)
    if (!stored[i]) st->unstored.push_back(i);
}

void h_step_free(Hsolve* h) {
  h_give_back(h);
  delete h->stepdata;
  h->stepdata = nullptr;
}

void h_program_changed() { ++program_generation; }

unsigned long h_program_generation() { return program_generation; }

namespace {

// The rows as the caller left them in results.
struct GivenRows {
  static constexpr bool kRowByRow = false;
  bool FixedRest() const { return false; }
  void Rows() {}
  void Row(int) {}
  void Solved(int, double) {}
};

}  // namespace

void do_fast_hsolve(Hsolve* h) {
  if (!h->stepdata) h_step_init(h);
  HinesStep* st = h->stepdata;
  if (st->plain) {
    GivenRows given;
    hines_plain::Solve(h, st, given, st->generation != program_generation);
    st->generation = program_generation;
    return;
  }
  const int* f = h->funcs;
  double* res = h->results;
  double* rav = h->ravals;
  if (*f == 7) {
    res[0] = res[0] / res[1];
    return;
  }
  const int n = h->ncompts;
  double* kept = st->kept.data();
  double* elim = st->elim.data();
  double* inv = st->inv.data();
  const double* fac = st->factor.data();
  int changed = st->generation != program_generation;
  if (st->fixed_rest && st->kept_all && !changed) {
    // The assembly gave the other positions their constant diagonals again.
    for (int i = 0; i < n; ++i) {
      if (!(st->flags[i] & hines_plain::kSpecial)) continue;
      const double d = res[2 * i + 1];
      changed |= d != kept[i];
      kept[i] = d;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double d = res[2 * i + 1];
      changed |= d != kept[i];
      kept[i] = d;
    }
    st->kept_all = true;
  }
  st->fixed_rest = false;
  // In an unbranched stretch each row eliminates the row stored just
  // before it (forward) or needs the solution found just before it
  // (backward); those values are taken from registers rather than read
  // back from results, which keeps the store-to-load delay off the chain.
  const double* r = rav;  // the next constant
  int row = 1;
  double b = res[2], d = res[3], factor = 0.0;
  int last = -1;  // index j of the row last stored
  double last_b = 0.0, last_d = 0.0;
  if (changed) {
    // The full forward part, keeping what depends on the diagonals alone.
    double* keep = st->factor.data();
    for (int u : st->unstored) {
      elim[u] = res[2 * u + 1];
      inv[u] = 1.0 / elim[u];
    }
    for (;;) {
      switch (*f++) {
        case 0: {
          const int j = *f++;
          double bj, dj;
          if (j == last) {
            bj = last_b;
            dj = last_d;
          } else {
            bj = res[j];
            dj = res[j + 1];
          }
          factor = r[0] / dj;
          *keep++ = factor;
          d -= r[1] * factor;
          b -= bj * factor;
          r += 2;
          break;
        }
        case 1:
        case 2:
          res[2 * row] = last_b = b;
          res[2 * row + 1] = last_d = elim[row] = d;
          inv[row] = 1.0 / d;
          last = 2 * row;
          row += f[-1];  // code 1: the next row; code 2: the one after it
          b = res[2 * row];
          d = res[2 * row + 1];
          break;
        case 3:
          rav[*f++] -= r[0] * factor;
          r += 1;
          break;
        case 4:
          rav[*f++] = r[0];
          r += 1;
          break;
        case 5: {
          const int a = f[0], t = f[1];
          f += 2;
          rav[t] -= rav[a] * factor;
          break;
        }
        case 7:
          elim[row] = d;
          inv[row] = 1.0 / d;
          goto solved;
        default:
          return;
      }
    }
  } else {
    // The same diagonals as last step: only the right-hand side changes.
    for (;;) {
      switch (*f++) {
        case 0: {
          const int j = *f++;
          factor = *fac++;
          b -= (j == last ? last_b : res[j]) * factor;
          r += 2;
          break;
        }
        case 1:
        case 2:
          res[2 * row] = last_b = b;
          res[2 * row + 1] = elim[row];
          last = 2 * row;
          row += f[-1];
          b = res[2 * row];
          break;
        case 3:
          rav[*f++] -= r[0] * factor;
          r += 1;
          break;
        case 4:
          rav[*f++] = r[0];
          r += 1;
          break;
        case 5: {
          const int a = f[0], t = f[1];
          f += 2;
          rav[t] -= rav[a] * factor;
          break;
        }
        case 7:
          goto solved;
        default:
          return;
      }
    }
  }
solved:
  st->generation = program_generation;
  last_b = res[2 * row] = b * inv[row];
  last = 2 * row;
  --row;
  b = res[2 * row];
  for (;;) {
    switch (*f++) {
      case 0: {
        const int j = *f++;
        b -= r[0] * (j == last ? last_b : res[j]);
        r += 1;
        break;
      }
      case 5: {
        const int a = f[0], t = f[1];
        f += 2;
        b -= rav[a] * (t == last ? last_b : res[t]);
        break;
      }
      case 6:
        last_b = res[2 * row] = b * inv[row];
        last = 2 * row;
        if (--row >= 0) b = res[2 * row];
        break;
      default:
        return;
    }
  }
}
