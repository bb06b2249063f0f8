// The cell library's geometry functions and its walks over compartment
// trees. Expected volumes are the formulas worked by hand; the trees are
// built here with their axial messages, so the expected orders follow from
// the order in which the messages were added.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "celltools/tools/records.h"
#include "celltools/tools/tools.h"
#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"

namespace {

constexpr double kPi = 3.14159265358979;

void Msg2(const std::string& src, const std::string& dst, const char* type, std::initializer_list<const char*> slots) {
  std::vector<std::string> w{"addmsg", src, dst, type};
  for (const char* s : slots) w.push_back(s);
  std::vector<char*> argv;
  for (std::string& s : w) argv.push_back(s.data());
  argv.push_back(nullptr);
  do_add_msg(static_cast<int>(w.size()), argv.data());
}

// Joins child to parent as the builder does: AXIAL down, RAXIAL up.
void Join(const std::string& parent, const std::string& child) {
  Msg2(parent, child, "AXIAL", {"previous_state"});
  Msg2(child, parent, "RAXIAL", {"Ra", "previous_state"});
}

std::vector<std::string> Paths(ElementList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count; ++i) out.push_back(Pathname(list->elements[i]));
  return out;
}

// /t holds two trees: soma with a (and c below it) and b, and soma2 with d;
// a carries a channel-like child ch with a child of its own.
Element* BuildTrees() {
  Element* root = GetElement("/t");
  if (root) return root;
  root = Create("neutral", "t", RootElement(), nullptr, 0);
  for (const char* n : {"soma", "a", "b", "c", "soma2", "d"}) Create("compartment", n, root, nullptr, 0);
  Element* ch = Create("neutral", "ch", GetElement("/t/a"), nullptr, 0);
  Create("neutral", "gate", ch, nullptr, 0);
  Join("/t/soma", "/t/a");
  Join("/t/soma", "/t/b");
  Join("/t/a", "/t/c");
  Join("/t/soma2", "/t/d");
  return root;
}

}  // namespace

TEST(CellGeometry, ShellVolumes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    double len, dia, thick, expected;
  } cases[] = {
      {0, 10e-6, 1e-6, kPi / 6 * (1e-15 - 512e-18)},     // between spheres of 10 and 8 um
      {0, 10e-6, 0, kPi / 6 * 1e-15},                    // the whole sphere
      {20e-6, 2e-6, 0, kPi / 4 * 20e-6 * 4e-12},         // the whole cylinder
      {20e-6, 2e-6, 0.5e-6, kPi / 4 * 20e-6 * 3e-12},    // a tube of 2 um around 1 um
      {20e-6, 2e-6, 5e-6, kPi / 4 * 20e-6 * 4e-12},      // thicker than the radius: solid
      {20e-6, 2e-6, -1e-6, kPi / 4 * 20e-6 * 4e-12},     // negative thickness: solid
      {20e-6, 2e-6, nan, kPi / 4 * 20e-6 * 4e-12},       // not a number: solid
  };
  for (const Case& c : cases)
    EXPECT_NEAR(calc_shell_vol(c.len, c.dia, c.thick), c.expected, 1e-6 * c.expected)
        << c.len << " " << c.dia << " " << c.thick;
  // Single precision: within a part in 10^6.
  EXPECT_NEAR(calc_surf(0, 2e-6), kPi * 4e-12, 1e-6 * kPi * 4e-12);
  EXPECT_NEAR(calc_surf(10e-6, 2e-6), kPi * 20e-12, 1e-6 * kPi * 20e-12);
  EXPECT_NEAR(calc_vol(0, 2e-6), kPi / 6 * 8e-18, 1e-6 * kPi / 6 * 8e-18);
  EXPECT_NEAR(calc_vol(10e-6, 2e-6), kPi / 4 * 40e-18, 1e-6 * kPi / 4 * 40e-18);
}

TEST(CellTree, SomasParentsAndOrders) {
  EnsureLibrariesLoaded();
  Element* root = BuildTrees();
  ElementList* list = CreateElementList(0);
  find_all_dends(root, 0, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/soma", "/t/a", "/t/c", "/t/b", "/t/soma2", "/t/d"}));
  // A compartment with a parent lists its own distal tree only.
  find_all_dends(GetElement("/t/a"), 0, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/c"}));
  find_all_dends(GetElement("/t/a"), 1, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/a/ch", "/t/a/ch/gate", "/t/c"}));
  find_somas(root, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/soma", "/t/soma2"}));
  FreeElementList(list);

  EXPECT_EQ(find_parent_dend(GetElement("/t/c")), GetElement("/t/a"));
  EXPECT_EQ(find_parent_dend(GetElement("/t/soma")), nullptr);
  // An AXIAL message from an element that is not a compartment does not
  // name the parent; the next one from a compartment does.
  Element* q = Create("compartment", "q", root, nullptr, 0);
  Create("neutral", "n", root, nullptr, 0);
  Msg2("/t/n", "/t/q", "AXIAL", {"0"});
  Msg2("/t/soma2", "/t/q", "AXIAL", {"previous_state"});
  EXPECT_EQ(find_parent_dend(q), GetElement("/t/soma2"));
}

// A compartment that is an element child of its parent and joined to it by
// messages is reached through both; it is listed once, where the element
// subtree first reaches it.
TEST(CellTree, NestedCompartmentListedOnce) {
  EnsureLibrariesLoaded();
  Element* n = Create("neutral", "nest", RootElement(), nullptr, 0);
  Element* soma = Create("compartment", "soma", n, nullptr, 0);
  Element* dend = Create("compartment", "dend", soma, nullptr, 0);
  Create("neutral", "K", dend, nullptr, 0);
  Join("/nest/soma", "/nest/soma/dend");
  ElementList* list = CreateElementList(0);
  find_all_dends(n, 1, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/nest/soma", "/nest/soma/dend", "/nest/soma/dend/K"}));
  find_all_dends(n, 0, list);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/nest/soma", "/nest/soma/dend"}));
  FreeElementList(list);
  DeleteElement(n);
}

TEST(CellTree, Moves) {
  EnsureLibrariesLoaded();
  BuildTrees();
  Element* soma = GetElement("/t/soma");
  Element* a = GetElement("/t/a");
  Element* b = GetElement("/t/b");
  Element* c = GetElement("/t/c");
  Element* ch = GetElement("/t/a/ch");
  Element* gate = GetElement("/t/a/ch/gate");
  const float a0 = a->x, b0 = b->x, c0 = c->x, s0 = soma->x, ch0 = ch->x, g0 = gate->x;
  rel_position_dends(a, 1e-6, 0, 0);
  EXPECT_FLOAT_EQ(a->x, a0 + 1e-6f);
  EXPECT_FLOAT_EQ(c->x, c0 + 1e-6f);
  EXPECT_FLOAT_EQ(ch->x, ch0 + 1e-6f);
  EXPECT_FLOAT_EQ(gate->x, g0 + 1e-6f);
  EXPECT_FLOAT_EQ(b->x, b0);
  EXPECT_FLOAT_EQ(soma->x, s0);

  // abs_position moves the element's own children by the same step.
  abs_position(ch, 5e-6, 0, 0);
  EXPECT_FLOAT_EQ(ch->x, 5e-6f);
  EXPECT_FLOAT_EQ(gate->x, 5e-6f + (g0 - ch0));

  // Gabs_position: a child at the old position follows to the new one, any
  // other keeps its offset.
  Element* e = Create("compartment", "e", GetElement("/t"), nullptr, 0);
  Element* k1 = Create("neutral", "k1", e, nullptr, 0);
  Element* k2 = Create("compartment", "k2", e, nullptr, 0);
  e->x = e->y = e->z = 1;
  k1->x = k1->y = k1->z = 1;
  k2->x = k2->y = k2->z = 2;
  Gabs_position(e, 0.5, 0.5, 0.5, 5, 5, 5);
  compartment_type* ce = static_cast<compartment_type*>(e);
  compartment_type* ck2 = static_cast<compartment_type*>(k2);
  EXPECT_FLOAT_EQ(e->x, 5);
  EXPECT_FLOAT_EQ(ce->x0, 0.5f);
  EXPECT_FLOAT_EQ(k1->x, 5);
  EXPECT_FLOAT_EQ(k2->x, 6);
  EXPECT_FLOAT_EQ(ck2->x0, 4);  // a compartment's start moves with it
}

TEST(CellTree, RancoordWithoutFractionsOnlyDraws) {
  EnsureLibrariesLoaded();
  Element* root = BuildTrees();
  std::vector<float> before;
  ElementList* list = CreateElementList(0);
  find_all_dends(root, 1, list);
  for (int i = 0; i < list->count; ++i) before.push_back(list->elements[i]->x);
  Q_SEEDRNG(7);
  rancoord(root, 1, 1, 0, 0, 0);
  const float next = Q_RNG();
  for (int i = 0; i < list->count; ++i) EXPECT_EQ(list->elements[i]->x, before[i]) << Pathname(list->elements[i]);
  // Three draws for each compartment that has a parent: a, c, b, d.
  Q_SEEDRNG(7);
  for (int i = 0; i < 12; ++i) Q_RNG();
  EXPECT_EQ(Q_RNG(), next);
  FreeElementList(list);
}
