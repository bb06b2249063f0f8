// Interpolation tables: lookups, resampling, rescaling, private copies and
// counted sharing, against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tables/olf/olf.h"

namespace {

// A table over [0, 1] with 10 divisions whose entry i is f(i).
template <class F>
interpol_struct* Make(F f, int xdivs = 10, double xmin = 0.0, double xmax = 1.0) {
  interpol_struct* t = create_interpol(xdivs, xmin, xmax);
  for (int i = 0; i <= xdivs; ++i) t->table[i] = f(i);
  return t;
}

// Frees a table that no element holds (count 0 after creation).
void Release(interpol_struct* t) {
  InterpolHold(t);
  InterpolDrop(t);
}

}  // namespace

TEST(Interpol, CreateSetsHeader) {
  interpol_struct* t = create_interpol(10, 0.0, 1.0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->allocated, 1);
  EXPECT_EQ(t->calc_mode, LIN_INTERP);
  EXPECT_DOUBLE_EQ(t->dx, 0.1);
  EXPECT_DOUBLE_EQ(t->invdx, 10.0);
  EXPECT_EQ(t->sx, 1.0);
  EXPECT_EQ(t->sy, 1.0);
  EXPECT_EQ(t->ox, 0.0);
  EXPECT_EQ(t->oy, 0.0);
  Release(t);
  // xmin = xmax: dx 0, invdx 1 rather than an infinite factor.
  interpol_struct* flat = create_interpol(10, 2.0, 2.0);
  EXPECT_EQ(flat->invdx, 1.0);
  Release(flat);
  // No entries of a negative size.
  EXPECT_EQ(create_interpol(-1, 0.0, 1.0), nullptr);
}

TEST(Interpol, LookupByMode) {
  // entries i^2: linear interpolation between 9 and 16 halfway gives 12.5.
  interpol_struct* t = Make([](int i) { return double(i * i); });
  struct Case {
    short mode;
    double x, expected;
  } cases[] = {
      {LIN_INTERP, 0.0, 0.0},    {LIN_INTERP, 1.0, 100.0},  {LIN_INTERP, 0.35, 12.5},
      {LIN_INTERP, -5.0, 0.0},   {LIN_INTERP, 7.0, 100.0},  {LIN_INTERP, 0.05, 0.5},
      {NO_INTERP, 0.399, 9.0},   {NO_INTERP, 0.41, 16.0},   {NO_INTERP, -0.01, 0.0},
      {NO_INTERP, 3.0, 100.0},   {FIXED, 0.5, 0.0},         {3, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    t->calc_mode = c.mode;
    EXPECT_NEAR(TabInterp(t, c.x), c.expected, 1e-12) << "mode " << c.mode << " x " << c.x;
  }
  t->calc_mode = FIXED;
  t->oy = 7.5;
  EXPECT_EQ(TabInterp(t, 123.0), 7.5);
  t->calc_mode = LIN_INTERP;
  EXPECT_EQ(TabInterp(t, std::numeric_limits<double>::quiet_NaN()), 0.0);  // entry 0, never past the array
  Release(t);
  // One entry: the same value everywhere.
  interpol_struct* one = create_interpol(0, 0.0, 1.0);
  one->table[0] = 3.0;
  EXPECT_EQ(TabInterp(one, -1e9), 3.0);
  EXPECT_EQ(TabInterp(one, 0.5), 3.0);
  EXPECT_EQ(TabInterp(one, 1e9), 3.0);
  Release(one);
}

TEST(Interpol, FillRamp) {
  // A ramp 2i over [0, 1] resampled to 40 divisions: entry k is 2 (k/4),
  // by both fills (the spline reproduces linear functions).
  for (short mode : {LINEAR_FILL, B_SPLINE_FILL}) {
    interpol_struct* t = Make([](int i) { return 2.0 * i; });
    ASSERT_EQ(fill_table(t, 40, mode), 1);
    EXPECT_EQ(t->xdivs, 40);
    EXPECT_DOUBLE_EQ(t->dx, 0.025);
    for (int k = 0; k <= 40; ++k) EXPECT_NEAR(t->table[k], 0.5 * k, 1e-9) << "mode " << mode << " k " << k;
    Release(t);
  }
}

TEST(Interpol, BSplineImpulseWeights) {
  // 6 at entry 5 of 10: the spline at the knots weights neighbours
  // 1/6, 2/3, 1/6, giving 1, 4, 1.
  interpol_struct* t = Make([](int i) { return i == 5 ? 6.0 : 0.0; });
  ASSERT_EQ(fill_table(t, 10, B_SPLINE_FILL), 1);
  for (int k = 0; k <= 10; ++k) {
    double expected = k == 4 || k == 6 ? 1.0 : (k == 5 ? 4.0 : 0.0);
    EXPECT_NEAR(t->table[k], expected, 1e-12) << k;
  }
  Release(t);
  interpol_struct* u = Make([](int i) { return i == 5 ? 6.0 : 0.0; });
  ASSERT_EQ(fill_table(u, 10, LINEAR_FILL), 1);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(u->table[k], k == 5 ? 6.0 : 0.0, 1e-12);
  Release(u);
  // A constant stays constant.
  interpol_struct* c = Make([](int) { return 3.0; });
  ASSERT_EQ(fill_table(c, 17, B_SPLINE_FILL), 1);
  for (int k = 0; k <= 17; ++k) EXPECT_NEAR(c->table[k], 3.0, 1e-12);
  Release(c);
}

TEST(Interpol, FillRefusals) {
  interpol_struct* t = Make([](int i) { return double(i); });
  double* before = t->table;
  EXPECT_EQ(fill_table(t, 2, LINEAR_FILL), 0);
  EXPECT_EQ(fill_table(t, -5, B_SPLINE_FILL), 0);
  EXPECT_EQ(fill_table(t, 20, C_SPLINE_FILL), 0);
  EXPECT_EQ(fill_table(t, 20, 9), 0);
  EXPECT_EQ(t->xdivs, 10);
  EXPECT_EQ(t->table, before);
  EXPECT_EQ(fill_table(nullptr, 20, LINEAR_FILL), 0);
  Release(t);
  // The spline needs at least two divisions to start from.
  for (int m : {0, 1}) {
    interpol_struct* small = create_interpol(m, 0.0, 1.0);
    EXPECT_EQ(fill_table(small, 10, B_SPLINE_FILL), 0);
    EXPECT_EQ(small->xdivs, m);
    EXPECT_EQ(fill_table(small, 10, LINEAR_FILL), 1);
    Release(small);
  }
}

TEST(Interpol, Scale) {
  interpol_struct* t = Make([](int i) { return double(i); });
  scale_table(t, "sy", "2");
  EXPECT_DOUBLE_EQ(t->table[3], 6.0);
  scale_table(t, "oy", "1");
  EXPECT_DOUBLE_EQ(t->table[3], 7.0);
  scale_table(t, "sx", "2");
  EXPECT_DOUBLE_EQ(t->xmax, 2.0);
  EXPECT_DOUBLE_EQ(t->dx, 0.2);
  scale_table(t, "sxx", "5");
  EXPECT_DOUBLE_EQ(t->xmax, 2.0);
  EXPECT_DOUBLE_EQ(t->sx, 2.0);
  // With sy 0 a new oy only shifts.
  scale_table(t, "sy", "0");
  EXPECT_DOUBLE_EQ(t->table[3], 1.0);  // (7 - 1) * 0 + 1
  scale_table(t, "oy", "4");
  EXPECT_DOUBLE_EQ(t->table[3], 4.0);
  Release(t);
}

TEST(Interpol, ReallocKeepsOrReplaces) {
  interpol_struct* t = Make([](int i) { return double(i); }, 100, 0.0, 1.0);
  EXPECT_EQ(realloc_interpol(t, 50), t);
  EXPECT_EQ(t->table[7], 7.0);
  interpol_struct* r = realloc_interpol(t, 150);  // t held by nobody: freed
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->xdivs, 150);
  EXPECT_EQ(r->xmax, 150.0);
  EXPECT_EQ(r->table[7], 0.0);
  Release(r);
}

TEST(Interpol, SharedTableFreedOnceByLastUser) {
  interpol_struct* t = Make([](int i) { return double(i); });
  interpol_struct* a = nullptr;
  interpol_struct* b = nullptr;
  InterpolAssign(&a, t);
  InterpolAssign(&b, t);
  EXPECT_EQ(InterpolUsers(t), 2);
  InterpolAssign(&a, nullptr);
  EXPECT_EQ(InterpolUsers(t), 1);
  EXPECT_EQ(b->table[4], 4.0);  // still alive (ASan would catch a use after free)
  // A private copy leaves the original to its other user.
  interpol_struct* c = nullptr;
  InterpolAssign(&c, t);
  one_tab_dup_func(&c);
  EXPECT_NE(c, t);
  EXPECT_EQ(c->table[4], 4.0);
  EXPECT_EQ(InterpolUsers(t), 1);
  c->table[4] = 40.0;
  EXPECT_EQ(t->table[4], 4.0);
  InterpolAssign(&c, nullptr);
  InterpolAssign(&b, nullptr);  // the last user: freed here, once
}

TEST(Interpol, SharedArraySurvivesRefill) {
  // Two headers on one entry array: resampling one gives it a new array and
  // leaves the other's intact.
  interpol_struct* s = Make([](int i) { return double(i); });
  interpol_struct* d = create_interpol(3, 0.0, 1.0);
  InterpolShareArray(d, s->table);
  d->xdivs = s->xdivs;
  EXPECT_EQ(InterpolArrayUsers(s->table), 2);
  double* shared = s->table;
  ASSERT_EQ(fill_table(s, 20, LINEAR_FILL), 1);
  EXPECT_EQ(InterpolArrayUsers(shared), 1);
  EXPECT_EQ(d->table[10], 10.0);
  Release(s);
  Release(d);
}

TEST(Interpol, GrowInPlaceOnlyWhereNothingElseSeesTheEntries) {
  // Held by one field with its own entries: grown to 25 divisions, entries
  // 0..10 kept, 11..25 zero, dx = (xmax - xmin) / 25.
  interpol_struct* t = Make([](int i) { return 1.0 + i; });
  interpol_struct* field = nullptr;
  InterpolAssign(&field, t);
  ASSERT_EQ(InterpolGrowInPlace(t, 25), 1);
  EXPECT_EQ(field, t);
  EXPECT_EQ(t->xdivs, 25);
  EXPECT_DOUBLE_EQ(t->dx, 1.0 / 25);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(t->table[i], 1.0 + i) << i;
  for (int i = 11; i <= 25; ++i) EXPECT_EQ(t->table[i], 0.0) << i;
  EXPECT_EQ(InterpolArrayUsers(t->table), 1);
  // Refused, nothing changed: fewer divisions; a second field holding it;
  // an entry array shared with another table; a table no field holds.
  double* entries = t->table;
  EXPECT_EQ(InterpolGrowInPlace(t, 24), 0);
  interpol_struct* other = nullptr;
  InterpolAssign(&other, t);
  EXPECT_EQ(InterpolGrowInPlace(t, 40), 0);
  InterpolAssign(&other, nullptr);
  interpol_struct* sharer = create_interpol(3, 0.0, 1.0);
  InterpolShareArray(sharer, t->table);
  EXPECT_EQ(InterpolGrowInPlace(t, 40), 0);
  Release(sharer);
  interpol_struct* loose = Make([](int i) { return double(i); });
  EXPECT_EQ(InterpolGrowInPlace(loose, 40), 0);
  Release(loose);
  EXPECT_EQ(t->table, entries);
  EXPECT_EQ(t->xdivs, 25);
  InterpolAssign(&field, nullptr);
}

TEST(Interpol2D, CreateAndLookup) {
  EXPECT_EQ(create_interpol2d(4, 0, 0.0, 1.0, 0.0, 1.0), nullptr);
  EXPECT_EQ(create_interpol2d(-1, 3, 0.0, 1.0, 0.0, 1.0), nullptr);
  // f = 10 x + y on an 11 x 5 grid, x in [0, 1], y in [-1, 1]: bilinear
  // lookups of a linear function are exact, clamped at the edges.
  interpol2d_struct* t = create_interpol2d(10, 4, 0.0, 1.0, -1.0, 1.0);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 4; ++j) t->table[i][j] = 10.0 * (0.1 * i) + (-1.0 + 0.5 * j);
  struct Case {
    double x, y, expected;
  } cases[] = {{0.33, 0.2, 3.5}, {0.0, -1.0, -1.0}, {1.0, 1.0, 11.0}, {2.0, 5.0, 11.0}, {-3.0, -3.0, -1.0}};
  for (const Case& c : cases) EXPECT_NEAR(Tab2DInterp(t, c.x, c.y), c.expected, 1e-12) << c.x << "," << c.y;
  t->calc_mode = NO_INTERP;
  EXPECT_NEAR(Tab2DInterp(t, 0.33, 0.2), 3.0 + 0.0, 1e-12);  // row 3, column 2
  t->calc_mode = FIXED;
  t->oz = 2.5;
  EXPECT_EQ(Tab2DInterp(t, 0.3, 0.2), 2.5);
  t->calc_mode = LIN_INTERP;
  t->oz = 0.0;
  scale_table2d(t, "sz", "2");
  EXPECT_NEAR(Tab2DInterp(t, 0.33, 0.2), 7.0, 1e-12);
  free_interpol2d(t);
  // xdivs 0: a table along y only.
  interpol2d_struct* y = create_interpol2d(0, 2, 0.0, 0.0, 0.0, 2.0);
  y->table[0][0] = 0.0;
  y->table[0][1] = 1.0;
  y->table[0][2] = 4.0;
  EXPECT_NEAR(Tab2DInterp(y, 99.0, 1.5), 2.5, 1e-12);
  free_interpol2d(y);
}

TEST(Interpol, DumpWritesLoadtabCommands) {
  // 450 entries i/3 + 1e-13 i (digits %g would lose): one full command,
  // then two continuations of 200 and 50 values, lines under 80 columns,
  // every value read back exactly.
  interpol_struct* t = create_interpol(449, -0.1, 0.05);
  for (int i = 0; i <= 449; ++i) t->table[i] = i / 3.0 + 1e-13 * i;
  FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(DumpInterpol(fp, nullptr, t, "X_A"), 1);
  std::rewind(fp);
  char line[512];
  int commands = 0, continuations = 0, values = 0;
  bool in_command = false;
  std::vector<double> read;
  while (std::fgets(line, sizeof line, fp)) {
    std::string s = line;
    EXPECT_LE(s.size(), 80u) << s;
    bool continued = s.size() >= 3 && s.compare(s.size() - 3, 3, " \\\n") == 0;
    if (!in_command) {
      if (s.rfind("loadtab -continue", 0) == 0) {
        ++continuations;
      } else {
        EXPECT_EQ(s, "loadtab NULL X_A 1 449 -0.1 0.05 \\\n");
        ++commands;
      }
      in_command = continued;
      continue;
    }
    char* p = line;
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
      read.push_back(v);
      ++values;
      p = end;
    }
    in_command = continued;
  }
  std::fclose(fp);
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(continuations, 2);
  ASSERT_EQ(values, 450);
  for (int i = 0; i <= 449; ++i) EXPECT_EQ(read[i], t->table[i]) << i;
  Release(t);
}
