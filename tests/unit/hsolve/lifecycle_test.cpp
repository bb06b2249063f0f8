// The solver's saved record, its typed event entry and the kernel's
// treatment of elements a solver has taken over.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "kernel/copy.h"
#include "tests/unit/hsolve/hines_fixture.h"

// The synapse library's entry by which a solved synaptic channel tells its
// solver the steps to its next event.
void h_eventaction(Element* channel, Element* solver, int solve_index, int due);

using namespace hines_test;

namespace {

Hsolve* TwoCompartments(const std::string& cell) {
  Start();
  Cmd(do_set_clock, {"setclock", "0", "1e-4"});
  Cmd(do_create, {"create", "neutral", cell});
  Compartment(cell + "/a", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07});
  Compartment(cell + "/b", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07});
  Join(cell + "/a", cell + "/b", false);
  return Solver(cell);
}

int Call(Hsolve* h, int type, FILE* f) {
  Action action{};
  action.name = const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2");
  action.type = type;
  action.data = f;
  return HinesSolver(h, &action);
}

}  // namespace

TEST(SaveRestore, RecordRoundTripsAndAWrongLengthIsSkipped) {
  Hsolve* h = TwoCompartments("/sr");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->ncompts, 2);
  h->vm[0] = 0.1 + 1e-17;
  h->vm[1] = -1.0 / 3.0;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  Call(h, SAVE2, f);
  // A record of another solver's size follows: a count of 3 and 3 values.
  int32_t three = 3;
  double values[3] = {1, 2, 3};
  std::fwrite(&three, sizeof three, 1, f);
  std::fwrite(values, sizeof(double), 3, f);
  // Then a marker the kernel would read next.
  int32_t marker = 12345;
  std::fwrite(&marker, sizeof marker, 1, f);
  std::rewind(f);
  int32_t count = 0;
  ASSERT_EQ(std::fread(&count, sizeof count, 1, f), 1u);
  EXPECT_EQ(count, 2);  // nchips 0 + ncompts 2 + nconcs 0
  std::rewind(f);
  h->vm[0] = h->vm[1] = 0;
  EXPECT_EQ(Call(h, RESTORE2, f), 0);
  EXPECT_EQ(h->vm[0], 0.1 + 1e-17);
  EXPECT_EQ(h->vm[1], -1.0 / 3.0);
  // The wrong length is refused, nothing changes, and the kernel is told
  // how many values to skip.
  EXPECT_EQ(Call(h, RESTORE2, f), 3);
  EXPECT_EQ(h->vm[1], -1.0 / 3.0);
  std::fseek(f, 3 * static_cast<long>(sizeof(double)), SEEK_CUR);
  int32_t next = 0;
  ASSERT_EQ(std::fread(&next, sizeof next, 1, f), 1u);
  EXPECT_EQ(next, 12345);
  std::fclose(f);
}

TEST(Events, OnlyTheSolvedChannelOfTheIndexIsTaken) {
  Hsolve* h = TwoCompartments("/ev");
  ASSERT_NE(h, nullptr);
  Cmd(do_create, {"create", "synchan", "/ev/a/syn"});
  Cmd(do_create, {"create", "synchan", "/ev/a/other"});
  Element* syn = GetElement("/ev/a/syn");
  Element* other = GetElement("/ev/a/other");
  ASSERT_NE(syn, nullptr);
  // No solved synaptic channels in chanmode 0: every event is refused.
  h_eventaction(syn, h, 1, 5);
  // A solver with one solved child, syn, whose op starts at 4.
  int ops[8] = {};
  int childops[2] = {0, 4};
  Element* children[2] = {nullptr, syn};
  h->ops = ops;
  h->nops = 8;
  h->childops = childops;
  h->children = children;
  h->nchildren = 1;
  h_eventaction(syn, h, 1, 5);
  EXPECT_EQ(ops[6], 5);
  for (int bad : {0, 2, -1}) h_eventaction(syn, h, bad, 9);
  h_eventaction(other, h, 1, 9);  // not the child of that index
  EXPECT_EQ(ops[6], 5);
  childops[1] = 6;  // its countdown would lie past the op stream
  h_eventaction(syn, h, 1, 9);
  EXPECT_EQ(ops[6], 5);
  EXPECT_EQ(ops[7], 0);
  h->ops = nullptr;
  h->childops = nullptr;
  h->children = nullptr;
  h->nops = 0;
  h->nchildren = 0;
}

TEST(Kernel, ResetLeavesOutElementsTakenOverBySolver) {
  Start();
  Cmd(do_create, {"create", "compartment", "/taken"});
  Cmd(do_set, {"setfield", "/taken", "initVm", "0", "Vm", "0.5"});
  auto* c = static_cast<compartment_type*>(GetElement("/taken"));
  HsolveBlock(c);
  Cmd(do_reset, {"reset"});
  EXPECT_EQ(c->Vm, 0.5);
  HsolveEnable(c);
  Cmd(do_reset, {"reset"});
  EXPECT_EQ(c->Vm, 0.0);
}

// The kernel's notice that an element is deleted reaches exactly the
// solvers that read it, as solvers come and go in any order: each cell's
// own, both of two solvers over one cell, a solver left alone with the
// watch and one that joins it afterwards.
TEST(Watch, ADeletedCompartmentReleasesOnlyItsReaders) {
  struct Case {
    const char* name;
    bool second;                       // a second solver over the victim's cell
    std::vector<int> deleted_solvers;  // of /wa, /wb, /wc (by index), before the compartment goes
    bool joins;                        // then a solver of a fourth cell /wd is set up
    int victim;                        // the cell whose compartment b is deleted
  } cases[] = {
      {"none deleted", true, {}, false, 1},
      {"first deleted", true, {0}, false, 1},
      {"last deleted", true, {2}, false, 1},
      {"the victim's own deleted", true, {1}, false, 1},
      {"one solver left", false, {0, 2}, false, 1},
      {"one solver left, another joins", false, {0, 2}, true, 1},
      {"one solver left, not the victim's", false, {1, 2}, true, 1},
  };
  const char* cells[] = {"/wa", "/wb", "/wc"};
  for (const Case& k : cases) {
    Hsolve* h[3];
    for (int c = 0; c < 3; ++c) {
      h[c] = TwoCompartments(cells[c]);
      ASSERT_NE(h[c], nullptr) << k.name;
      ASSERT_EQ(h[c]->ncompts, 2) << k.name;
    }
    const std::string victim = cells[k.victim];
    Hsolve* second = nullptr;
    if (k.second) {
      Cmd(do_create, {"create", "hsolve", victim + "/solve2"});
      Cmd(do_set, {"setfield", victim + "/solve2", "path", victim + "/##[][TYPE=compartment]"});
      Cmd(do_call_element, {"call", victim + "/solve2", "SETUP"});
      second = static_cast<Hsolve*>(GetElement((victim + "/solve2").c_str()));
      ASSERT_NE(second, nullptr) << k.name;
      ASSERT_EQ(second->ncompts, 2) << k.name;
    }
    bool gone[3] = {false, false, false};
    for (int c : k.deleted_solvers) {
      Cmd(do_delete_element, {"delete", std::string(cells[c]) + "/solve"});
      gone[c] = true;
    }
    Hsolve* joined = k.joins ? TwoCompartments("/wd") : nullptr;
    if (joined) {
      ASSERT_EQ(joined->ncompts, 2) << k.name;
    }
    Cmd(do_delete_element, {"delete", victim + "/b"});
    if (second) {
      EXPECT_EQ(second->ncompts, 0) << k.name;
    }
    if (joined) {
      EXPECT_EQ(joined->ncompts, 2) << k.name;
    }
    for (int c = 0; c < 3; ++c) {
      if (gone[c]) continue;
      EXPECT_EQ(h[c]->ncompts, c == k.victim ? 0 : 2) << k.name << " " << cells[c];
    }
    // The solvers left still hear of their own compartments.
    for (int c = 0; c < 3; ++c) {
      if (gone[c] || c == k.victim) continue;
      Cmd(do_delete_element, {"delete", std::string(cells[c]) + "/a"});
      EXPECT_EQ(h[c]->ncompts, 0) << k.name << " " << cells[c] << " after its own compartment went";
    }
    for (const char* c : cells) Cmd(do_delete_element, {"delete", c});
    if (joined) Cmd(do_delete_element, {"delete", "/wd"});
  }
}

// In chanmode 0 the solver keeps the potentials in vm, by solver position,
// and a duplicate keeps its own: two copies of one cell, the duplicate with
// another current injected, each follow the backward-Euler steps of their
// own 2x2 system (Cramer's rule, worked here).
TEST(Duplicate, KeepsItsOwnPotentials) {
  Hsolve* h = TwoCompartments("/du");
  ASSERT_NE(h, nullptr);
  Cmd(do_copy, {"copy", "/du", "/du2"});
  Cmd(do_call_element, {"call", "/du/solve", "DUPLICATE", "/du2/solve", "/du2/##[][TYPE=compartment]"});
  auto* d = static_cast<Hsolve*>(GetElement("/du2/solve"));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->readflag, 2);
  Cmd(do_set, {"setfield", "/du/a", "inject", "1e-11"});
  Cmd(do_set, {"setfield", "/du2/a", "inject", "-2e-11"});
  Cmd(do_add_schedule, {"addtask", "Simulate", "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Cmd(do_reset, {"reset"});
  Cmd(do_simulate, {"step", "50"});
  // dt/Cm = 1e7, dt/(Rm Cm) = 0.01, dt/(Ra Cm) = 0.1 (Ra of b couples
  // them), each field as the compartment holds it, in single precision.
  auto expected = [](double inject) {
    const double dt = 1e-4, Rm = 1e9f, Cm = 1e-11f, Ra = 1e8f, Em = -0.07f, I = static_cast<float>(inject);
    double a = Em, b = Em;
    const double diag = 1 + dt / (Rm * Cm) + dt / (Ra * Cm), off = -dt / (Ra * Cm), det = diag * diag - off * off;
    for (int s = 0; s < 50; ++s) {
      const double ra = a + dt / Cm * (I + Em / Rm), rb = b + dt / Cm * (Em / Rm);
      const double na = (ra * diag - off * rb) / det, nb = (diag * rb - off * ra) / det;
      a = na;
      b = nb;
    }
    return std::pair<double, double>(a, b);
  };
  for (auto [solver, cell, inject] : {std::tuple<Hsolve*, std::string, double>{h, "/du", 1e-11},
                                      std::tuple<Hsolve*, std::string, double>{d, "/du2", -2e-11}}) {
    const auto [a, b] = expected(inject);
    auto* ca = static_cast<compartment_type*>(GetElement((cell + "/a").c_str()));
    auto* cb = static_cast<compartment_type*>(GetElement((cell + "/b").c_str()));
    EXPECT_NEAR(ca->Vm, a, 1e-12) << cell;
    EXPECT_NEAR(cb->Vm, b, 1e-12) << cell;
    ASSERT_NE(solver->vm, nullptr);
    EXPECT_EQ(solver->vm[solver->hnum[0]], ca->Vm) << cell;
    EXPECT_EQ(solver->vm[solver->hnum[1]], cb->Vm) << cell;
  }
  EXPECT_NE(h->vm, d->vm);
  Cmd(do_delete_element, {"delete", "/du"});
  Cmd(do_delete_element, {"delete", "/du2"});
  Cmd(do_clear_schedule, {"deletetasks"});
}
