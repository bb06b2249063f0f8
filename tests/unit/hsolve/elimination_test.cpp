// Hines numbering and the elimination program: the op lists of small trees
// worked by hand from the compiler's rules, and solutions of larger trees
// against a dense Gaussian elimination of the same linear system built here
// from the coupling formulas.
//
// Parameters are small powers of two, so that every product of two fields is
// exact in single precision and the hand-made constants match bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/unit/hsolve/hines_fixture.h"

using namespace hines_test;

namespace {

constexpr double kDt = 0.25;  // s

std::vector<int> Funcs(const Hsolve* h, int n) { return std::vector<int>(h->funcs, h->funcs + n); }

// Builds cell/c0 .. c(n-1), parent[i] < 0 for the root, and returns the solver, reset.
Hsolve* Cell(const std::string& cell, const std::vector<int>& parent, bool sym, const std::vector<Params>& p) {
  Start();
  Cmd(do_set_clock, {"setclock", "0", Num(kDt)});
  Cmd(do_create, {"create", "neutral", cell});
  const std::string type = sym ? "symcompartment" : "compartment";
  for (size_t i = 0; i < parent.size(); ++i) Compartment(cell + "/c" + std::to_string(i), type, p[i]);
  for (size_t i = 0; i < parent.size(); ++i)
    if (parent[i] >= 0)
      Join(cell + "/c" + std::to_string(parent[i]), cell + "/c" + std::to_string(i), sym);
  Hsolve* h = Solver(cell, type);
  Cmd(do_reset, {"reset"});
  return h;
}

Params P(double Rm, double Cm, double Ra) { return Params{Rm, Cm, Ra}; }

}  // namespace

TEST(Elimination, OneCompartment) {
  Hsolve* h = Cell("/one", {-1}, false, {P(2, 0.5, 1)});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->nfuncs, 2);
  EXPECT_EQ(Funcs(h, 2), (std::vector<int>{7, 7}));
  EXPECT_EQ(h->nravals, 0);
  // The diagonal is 1 + dt/(Rm Cm) = 1.25; the interpreter divides.
  EXPECT_DOUBLE_EQ(h->diagonals[0], 1.25);
  h->results[0] = 5.0;
  h->results[1] = 1.25;
  do_fast_hsolve(h);
  EXPECT_DOUBLE_EQ(h->results[0], 4.0);
}

TEST(Elimination, ChainOfThree) {
  // Path order root, middle, end: positions 2, 1, 0.
  const double Ra0 = 2, Cm0 = 0.5, Ra1 = 4, Cm1 = 1, Ra2 = 1, Cm2 = 2;
  Hsolve* h = Cell("/chain", {-1, 0, 1}, false, {P(1, Cm2, Ra2), P(2, Cm1, Ra1), P(4, Cm0, Ra0)});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::vector<int>(h->hnum, h->hnum + 3), (std::vector<int>{2, 1, 0}));
  ASSERT_EQ(h->nfuncs, 13);
  EXPECT_EQ(Funcs(h, 13), (std::vector<int>{0, 0, 1, 0, 2, 7, 0, 4, 6, 0, 2, 6, 7}));
  ASSERT_EQ(h->nravals, 6);
  // Forward: A(1,0), A(0,1), A(2,1), A(1,2); backward: A(1,2), A(0,1),
  // each coupling through the lower compartment's Ra.
  const double expected[] = {-kDt / (Ra0 * Cm1), -kDt / (Ra0 * Cm0), -kDt / (Ra1 * Cm2),
                             -kDt / (Ra1 * Cm1), -kDt / (Ra1 * Cm1), -kDt / (Ra0 * Cm0)};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(h->ravals[i], expected[i]) << i;
  // D0 = 1 + dt/(Rm Cm) minus the couplings of the row.
  EXPECT_DOUBLE_EQ(h->diagonals[0], 1 + kDt / (4 * Cm0) + kDt / (Ra0 * Cm0));
  EXPECT_DOUBLE_EQ(h->diagonals[1], 1 + kDt / (2 * Cm1) + kDt / (Ra0 * Cm1) + kDt / (Ra1 * Cm1));
  EXPECT_DOUBLE_EQ(h->diagonals[2], 1 + kDt / (1 * Cm2) + kDt / (Ra1 * Cm2));
}

TEST(Elimination, RootWithThreeLeaves) {
  Hsolve* h = Cell("/fan", {-1, 0, 0, 0}, false, {P(1, 1, 1), P(1, 1, 2), P(1, 1, 4), P(1, 1, 1)});
  ASSERT_NE(h, nullptr);
  // The first leaf in path order sits directly below the root.
  EXPECT_EQ(std::vector<int>(h->hnum, h->hnum + 4), (std::vector<int>{3, 2, 1, 0}));
  ASSERT_EQ(h->nfuncs, 18);
  EXPECT_EQ(Funcs(h, 18), (std::vector<int>{2, 0, 0, 0, 2, 0, 4, 7, 0, 6, 6, 0, 6, 6, 0, 6, 6, 7}));
  EXPECT_EQ(h->nravals, 9);
}

TEST(Elimination, SymcompartmentRootWithTwoLeaves) {
  // Path order root, leaf A, leaf B: positions 2, 1, 0.
  const double RaR = 1, CmR = 2, RaA = 2, CmA = 1, RaB = 4, CmB = 0.5;
  Hsolve* h = Cell("/ysym", {-1, 0, 0}, true, {P(1, CmR, RaR), P(2, CmA, RaA), P(4, CmB, RaB)});
  ASSERT_NE(h, nullptr);
  // The counting pass reserves room for either choice it cannot make yet.
  EXPECT_EQ(h->nfuncs, 30);
  EXPECT_EQ(h->nravals, 11);
  EXPECT_EQ(Funcs(h, 28), (std::vector<int>{4, 8, 0, 0, 3, 8, 1, 0, 0, 4, 7, 5, 2, 7, 0, 2, 7, 5, 8, 4, 6, 0, 4, 5,
                                            2, 2, 6, 7}));
  // Junction coefficients: v for the leaves (parent and sibling), w for the root.
  const double v0 = 0.5 * (1 + RaB / RaR + RaB / RaA), v1 = 0.5 * (1 + RaA / RaR + RaA / RaB);
  const double w2 = 0.5 * (1 + RaR / RaB + RaR / RaA);
  const double expected[] = {
      -kDt / (RaR * CmA * v1),  // 4: A(1,2) into a work slot
      -kDt / (RaB * CmA * v1),  // 0: A(1,0)
      -kDt / (RaA * CmB * v0),  // 0: A(0,1)
      -kDt / (RaR * CmB * v0),  // 3: A(0,2)
      -kDt / (RaB * CmR * w2),  // 0: A(2,0)
      -kDt / (RaR * CmB * v0),  //    A(0,2), the copy
      -kDt / (RaA * CmR * w2),  // 4: A(2,1)
  };
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(h->ravals[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(h->ravals[9], -kDt / (RaR * CmB * v0));  // backward A(0,2)
}

TEST(Elimination, SymcompartmentWithThreeChildrenFailsAtSetup) {
  Start();
  testing::internal::CaptureStdout();
  Hsolve* h = Cell("/y3", {-1, 0, 0, 0}, true, {P(1, 1, 1), P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)});
  std::string out = testing::internal::GetCapturedStdout();
  // The symcompartment elimination joins at most two children to a row:
  // SETUP says so, naming the compartment and its count, and fails.
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(out.find("during SETUP of /y3/solve: symcompartment /y3/c0 has 3 child compartments in the path; the "
                     "solver takes at most 2 per symcompartment"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Bug #"), std::string::npos) << out;
  EXPECT_NE(out.find("Solver : SETUP failed. '/y3/solve'"), std::string::npos) << out;
  EXPECT_EQ(GetElement("/y3/solve"), nullptr);
  EXPECT_EQ(IsHsolved(GetElement("/y3/c1")), 0);
}

TEST(Numbering, LeavesFirstThenSubtreesInPathOrder) {
  // r has children a (with a1), b (leaf), c (with c1), d (leaf), in path
  // order r a a1 b c c1 d: r takes 6, its leaves b and d 5 and 4, then the
  // subtree of a (3, 2) and that of c (1, 0).
  Hsolve* h = Cell("/order", {-1, 0, 1, 0, 0, 4, 0}, false, std::vector<Params>(7, P(1, 1, 1)));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::vector<int>(h->hnum, h->hnum + 7), (std::vector<int>{6, 3, 2, 5, 1, 0, 4}));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(h->hnum[h->elmnum[i]], i);
  // r's children by ascending position: c, a, d, b.
  ASSERT_EQ(h->nkids[0], 4);
  EXPECT_EQ(std::vector<int>(h->kids[0], h->kids[0] + 4), (std::vector<int>{4, 1, 6, 3}));
}

namespace {

// The system of one step: M x = b with the couplings of the two
// compartment kinds, by solver position.
std::vector<std::vector<double>> Matrix(const Hsolve* h, bool sym) {
  const int n = h->ncompts;
  auto at = [&](int i) { return static_cast<compartment_type*>(h->compts[h->elmnum[i]]); };
  std::vector<int> parent(n, -1);
  std::vector<std::vector<int>> kids(n);
  for (int c = 0; c < n; ++c)
    if (h->parents[c] >= 0) {
      parent[h->hnum[c]] = h->hnum[h->parents[c]];
      kids[h->hnum[h->parents[c]]].push_back(h->hnum[c]);
    }
  std::vector<std::vector<double>> M(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) M[i][i] = h->results[2 * i + 1];
  for (int i = 0; i < n; ++i) {
    const double Ra = at(i)->Ra, Cm = at(i)->Cm;
    const int p = parent[i];
    if (p < 0) continue;
    if (!sym) {
      M[p][i] = -kDt / (Ra * at(p)->Cm);
      M[i][p] = -kDt / (Ra * Cm);
      continue;
    }
    double v = 1 + Ra / at(p)->Ra, w = 1;
    for (int s : kids[p])
      if (s != i) v += Ra / at(s)->Ra;
    for (int k : kids[p]) w += at(p)->Ra / at(k)->Ra;
    v *= 0.5;
    w *= 0.5;
    M[i][p] = -kDt / (at(p)->Ra * Cm * v);
    M[p][i] = -kDt / (Ra * at(p)->Cm * w);
    for (int s : kids[p])
      if (s != i) M[i][s] = -kDt / (at(s)->Ra * Cm * v);
  }
  return M;
}

// A tree of n compartments whose shape comes from a small congruential
// sequence; at most `fan` children per compartment; the root is c(root).
std::vector<int> Tree(int n, int fan, int root, unsigned seed) {
  std::vector<int> parent(n, -1), nkids(n, 0), placed{root};
  for (int i = 0; i < n; ++i) {
    if (i == root) continue;
    int p;
    do {
      seed = seed * 1103515245u + 12345u;
      p = placed[(seed >> 8) % placed.size()];
    } while (nkids[p] >= fan);
    parent[i] = p;
    ++nkids[p];
    placed.push_back(i);
  }
  return parent;
}

}  // namespace

TEST(Elimination, SolvesTreesLikeADenseElimination) {
  const double values[] = {0.5, 1, 2, 4};
  struct Case {
    const char* cell;
    int n, fan, root;
    bool sym;
    unsigned seed;
  } cases[] = {
      {"/t1", 40, 5, 0, false, 1u},   // bushy
      {"/t2", 40, 1, 7, false, 2u},   // an unbranched chain whose root is not first in path order
      {"/t3", 60, 2, 0, false, 3u},
      {"/t4", 41, 2, 0, true, 4u},    // symcompartment junctions of two
      {"/t5", 30, 1, 5, true, 5u},
      {"/t6", 2, 1, 1, true, 6u},
  };
  for (const Case& k : cases) {
    std::vector<int> parent = Tree(k.n, k.fan, k.root, k.seed);
    std::vector<Params> p;
    for (int i = 0; i < k.n; ++i) p.push_back(P(values[(i * 7) % 4], values[(i * 5 + 1) % 4], values[(i * 3 + 2) % 4]));
    Hsolve* h = Cell(k.cell, parent, k.sym, p);
    ASSERT_NE(h, nullptr) << k.cell;
    ASSERT_EQ(h->ncompts, k.n) << k.cell;
    std::vector<double> b(k.n);
    for (int i = 0; i < k.n; ++i) {
      b[i] = std::sin(1.0 + i);
      h->results[2 * i] = b[i];
      h->results[2 * i + 1] = h->diagonals[i] + 0.125 * (i % 3);
    }
    std::vector<std::vector<double>> M = Matrix(h, k.sym);
    // Each row of the constant part balances its couplings: D0 = 1 + dt/(Rm Cm) - sum of the row.
    for (int i = 0; i < k.n; ++i) {
      double row = 0;
      for (int j = 0; j < k.n; ++j)
        if (j != i) row += M[i][j];
      auto c = static_cast<compartment_type*>(h->compts[h->elmnum[i]]);
      EXPECT_NEAR(h->diagonals[i], 1 + kDt / (c->Rm * c->Cm) - row, 1e-12) << k.cell << " row " << i;
    }
    std::vector<double> x = DenseSolve(M, b);
    do_fast_hsolve(h);
    for (int i = 0; i < k.n; ++i) EXPECT_NEAR(h->results[2 * i], x[i], 1e-12 * (1 + std::fabs(x[i]))) << k.cell << " " << i;
    // Further steps with other right-hand sides: the second step, with the
    // same diagonals, reuses the kept elimination (the same system, solved
    // again); the third starts from it, a step having found the diagonals
    // unchanged; the fourth changes some diagonals, which is seen at once.
    struct Step {
      const char* label;
      double (*rhs)(int);
      double (*bump)(int);  // added to the diagonal
    } steps[] = {
        {"again", [](int i) { return std::cos(2.0 * i); }, [](int) { return 0.0; }},
        {"kept", [](int i) { return std::sin(3.0 * i) - 0.5; }, [](int) { return 0.0; }},
        {"changed", [](int i) { return std::sin(3.0 * i) - 0.5; }, [](int i) { return 0.0625 * ((i * 5) % 3); }},
    };
    for (const Step& s : steps) {
      for (int i = 0; i < k.n; ++i) {
        M[i][i] += s.bump(i);
        b[i] = s.rhs(i);
        h->results[2 * i] = b[i];
        h->results[2 * i + 1] = M[i][i];
      }
      x = DenseSolve(M, b);
      do_fast_hsolve(h);
      for (int i = 0; i < k.n; ++i)
        EXPECT_NEAR(h->results[2 * i], x[i], 1e-12 * (1 + std::fabs(x[i]))) << k.cell << " " << s.label << " " << i;
    }
  }
}

TEST(HinesPow, SmallPowersByMultiplication) {
  const double x = 0.3;
  EXPECT_EQ(HinesPow(x, 2), x * x);
  EXPECT_EQ(HinesPow(x, 1), x);
  EXPECT_EQ(HinesPow(x, 3), (x * x) * x);
  EXPECT_EQ(HinesPow(x, 4), (x * x) * (x * x));
  EXPECT_EQ(HinesPow(x, 5), (x * (x * x)) * (x * x));
  EXPECT_EQ(HinesPow(x, 0), 1.0);
  EXPECT_EQ(HinesPow(x, -0.0), 1.0);
  EXPECT_EQ(HinesPow(x, 6), std::pow(x, 6.0));
  EXPECT_EQ(HinesPow(x, -1), std::pow(x, -1.0));
  EXPECT_EQ(HinesPow(x, 1e-11), 1.0);
  EXPECT_EQ(HinesPow(x, 2.5), std::pow(x, 2.5));
  EXPECT_EQ(HinesPow(x, -2), std::pow(x, -2.0));
}
