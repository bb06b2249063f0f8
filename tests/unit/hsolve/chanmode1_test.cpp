// Chanmode 1: the solver computes the cell's tabchannels itself. A gate step
// and the conductance worked by hand from the update rule; the nernst and
// EK checks of the set-up; and the spike times of an HH cable of
// tabchannels against the same cell in chanmode 0, where the tabchannels
// run as elements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hsolve/hines/hines_layout.h"
#include "sources/devices/devices_struct.h"
#include "tables/olf/olf_struct.h"
#include "tests/unit/hsolve/hines_fixture.h"

using namespace hines_test;

void SetupAlpha(int argc, char** argv);

namespace {

constexpr double kDt = 1e-4;  // s

tab_channel_type* Tab(const std::string& path) { return static_cast<tab_channel_type*>(GetElement(path.c_str())); }

// Both entries of a gate's two tables hold one value, so the rates do not
// depend on the voltage: A (alpha) and B (alpha + beta), 1/s.
void ConstantGate(const std::string& tab, const char* gate, double A, double B) {
  Cmd(do_call_element, {"call", tab, "TABCREATE", gate, "1", "-0.1", "0.1"});
  tab_channel_type* c = Tab(tab);
  interpol_struct* a = gate[0] == 'X' ? c->X_A : gate[0] == 'Y' ? c->Y_A : c->Z_A;
  interpol_struct* b = gate[0] == 'X' ? c->X_B : gate[0] == 'Y' ? c->Y_B : c->Z_B;
  a->table[0] = a->table[1] = A;
  b->table[0] = b->table[1] = B;
}

// One compartment (Rm 1e9 ohm, Cm 1e-11 F, Em and initVm -70 mV) with a
// tabchannel Gbar 1 nS, Ek 50 mV, X^2 with A 100, B 300, Y instantaneous
// with A 50, B 200; the solver in the given chanmode, reset.
Hsolve* OneTabCell(const std::string& cell, int chanmode) {
  Start();
  Cmd(do_clear_schedule, {"deletetasks"});
  Cmd(do_set_clock, {"setclock", "0", Num(kDt)});
  Cmd(do_create, {"create", "neutral", cell});
  Compartment(cell + "/c", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07});
  const std::string tab = cell + "/c/tab";
  Cmd(do_create, {"create", "tabchannel", tab});
  Cmd(do_set, {"setfield", tab, "Gbar", "1e-9", "Ek", "0.05", "Xpower", "2", "Ypower", "1", "instant", "2"});
  ConstantGate(tab, "X", 100, 300);
  ConstantGate(tab, "Y", 50, 200);
  Cmd(do_add_msg, {"addmsg", cell + "/c", tab, "VOLTAGE", "Vm"});
  Cmd(do_add_msg, {"addmsg", tab, cell + "/c", "CHANNEL", "Gk", "Ek"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Hsolve* h = Solver(cell, "compartment", chanmode);
  Cmd(do_reset, {"reset"});
  return h;
}

}  // namespace

TEST(ChanMode1, GatesAdvanceByTheTrapezoidalRule) {
  Hsolve* h = OneTabCell("/g1", 1);
  ASSERT_NE(h, nullptr);
  tab_channel_type* c = Tab("/g1/c/tab");
  EXPECT_EQ(IsHsolved(c), 1);
  // The channel's own RESET put the gates at A/B.
  EXPECT_NEAR(c->X, 1.0 / 3.0, 1e-12);
  c->X = 0.9;
  Cmd(do_simulate, {"step", "1"});
  // H = 1 + B dt/2 = 1.015; X = (0.9 (2 - H) + A dt)/H; Y = A/B.
  const double X = (0.9 * (2 - 1.015) + 100 * kDt) / 1.015, Y = 0.25;
  EXPECT_NEAR(c->X, X, 1e-15);
  EXPECT_NEAR(c->Y, Y, 1e-15);
  const double G = static_cast<float>(1e-9) * X * X * Y;  // Gbar in single precision
  EXPECT_NEAR(c->Gk, G, 1e-24);
  const double V0 = static_cast<float>(-0.07);
  EXPECT_NEAR(c->Ik, (0.05f - V0) * G, 1e-24);
  // The compartment took this step's conductance: backward Euler with
  // k = dt/Cm, leak and channel.
  const double Rm = 1e9, Cm = static_cast<float>(1e-11), k = kDt / Cm;
  const double V1 = (V0 + k * (V0 / Rm + G * 0.05f)) / (1 + kDt / (Rm * Cm) + k * G);
  EXPECT_NEAR(static_cast<compartment_type*>(GetElement("/g1/c"))->Vm, V1, 1e-12);
  // Deleting the solver gives the channel and the compartment back.
  Cmd(do_delete_element, {"delete", "/g1/solve"});
  EXPECT_EQ(IsHsolved(c), 0);
  EXPECT_EQ(IsHsolved(GetElement("/g1/c")), 0);
}

namespace {

// One compartment charging from -70 mV towards +30 mV (1e9 ohm, 10 pF,
// 0.1 nA) with a tabchannel (10 nS, Ek -90 mV) whose Z gate reads the
// compartment's own Vm through CONCEN: A from 0 at -0.1 V to 1000 /s at
// 0.05 V, B 1000 /s. The compartment's Vm after 0.2 s of one run, solved in
// the given chanmode with the channel element scheduled before the solver.
double VmAsConcentration(const std::string& cell, int chanmode) {
  Start();
  Cmd(do_clear_schedule, {"deletetasks"});
  Cmd(do_set_clock, {"setclock", "0", Num(kDt)});
  Cmd(do_create, {"create", "neutral", cell});
  Compartment(cell + "/c", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07, 1e-10});
  const std::string tab = cell + "/c/tab";
  Cmd(do_create, {"create", "tabchannel", tab});
  Cmd(do_set, {"setfield", tab, "Gbar", "1e-8", "Ek", "-0.09", "Zpower", "1", "Z_conc", "1"});
  Cmd(do_call_element, {"call", tab, "TABCREATE", "Z", "1", "-0.1", "0.05"});
  tab_channel_type* c = Tab(tab);
  c->Z_A->table[0] = 0;
  c->Z_A->table[1] = 1000;
  c->Z_B->table[0] = c->Z_B->table[1] = 1000;
  Cmd(do_add_msg, {"addmsg", cell + "/c", tab, "VOLTAGE", "Vm"});
  Cmd(do_add_msg, {"addmsg", cell + "/c", tab, "CONCEN", "Vm"});
  Cmd(do_add_msg, {"addmsg", tab, cell + "/c", "CHANNEL", "Gk", "Ek"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=channel]", "-action", "PROCESS"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Solver(cell, "compartment", chanmode);
  Cmd(do_reset, {"reset"});
  Cmd(do_simulate, {"step", "2000"});
  return static_cast<compartment_type*>(GetElement((cell + "/c").c_str()))->Vm;
}

}  // namespace

// The solver reads a computed channel's CONCEN message in place every step,
// so a compartment sending it has its potential there every step, as when
// the channel is an element (and not only at the end of the run).
TEST(ChanMode1, APotentialReadAsAConcentrationIsCurrentEveryStep) {
  const double element = VmAsConcentration("/vc0", 0);
  const double solved = VmAsConcentration("/vc1", 1);
  // At rest by then: (V - Em)/Rm + Gbar (V + 0.1)/0.15 (V - Ek) = inject,
  // the root of a quadratic, where the stale -70 mV would give -50 mV.
  EXPECT_NEAR(element, -0.0582704850, 2e-6);
  EXPECT_NEAR(solved, element, 1e-9);
}

// The gate tables are read by their lookup mode: entries 5, 10, 20, 40, 80
// over -0.1..0.1 V (0.05 V a division), so x = -0.025 V lies half way
// between entries 1 and 2; the end entries hold beyond either end (and for
// a NaN); a fixed table gives oy; an unknown mode or a missing table 0.
TEST(ChanMode1, GateTablesAreReadByTheirMode) {
  using hines_layout::TableValue;
  double entries[] = {5, 10, 20, 40, 80};
  interpol_struct t{};
  t.xmin = -0.1;
  t.xmax = 0.1;
  t.xdivs = 4;
  t.dx = 0.05;
  t.invdx = 20;
  t.oy = 7;
  t.table = entries;
  const double nan = std::nan("");
  struct Case {
    short mode;
    double x, want;
  } cases[] = {
      {1, -0.025, 15}, {0, -0.025, 10}, {1, -0.1, 5},  {1, -0.5, 5},   {0, 0.3, 80}, {1, 0.1, 80},
      {1, nan, 5},     {2, -0.025, 7},  {2, nan, 7},   {3, -0.025, 0}, {-1, 0.0, 0},
  };
  for (const Case& c : cases) {
    t.calc_mode = c.mode;
    EXPECT_NEAR(TableValue(&t, c.x), c.want, 1e-12) << "mode " << c.mode << " at " << c.x;
  }
  t.calc_mode = 1;
  t.table = nullptr;
  EXPECT_EQ(TableValue(&t, 0.0), 0.0);
  EXPECT_EQ(TableValue(nullptr, 0.0), 0.0);
}

TEST(ChanMode1, ChanMode0LeavesTheTabchannelAnElement) {
  Hsolve* h = OneTabCell("/g0", 0);
  ASSERT_NE(h, nullptr);
  tab_channel_type* c = Tab("/g0/c/tab");
  EXPECT_EQ(IsHsolved(c), 0);
  c->X = 0.9;
  Cmd(do_simulate, {"step", "1"});
  EXPECT_EQ(c->X, 0.9);  // not scheduled here, and not the solver's
}

TEST(ChanMode1, NernstSetsEkAndOtherEKSourcesFailSetup) {
  Start();
  Cmd(do_create, {"create", "neutral", "/n1"});
  Compartment("/n1/c", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07});
  Cmd(do_create, {"create", "tabchannel", "/n1/c/tab"});
  Cmd(do_set, {"setfield", "/n1/c/tab", "Gbar", "1e-9", "Xpower", "0"});
  Cmd(do_add_msg, {"addmsg", "/n1/c/tab", "/n1/c", "CHANNEL", "Gk", "Ek"});
  Cmd(do_create, {"create", "nernst", "/n1/c/E"});
  // Two EK messages from one nernst element are one source.
  Cmd(do_add_msg, {"addmsg", "/n1/c/E", "/n1/c/tab", "EK", "E"});
  Cmd(do_add_msg, {"addmsg", "/n1/c/E", "/n1/c/tab", "EK", "E"});
  Cmd(do_set_clock, {"setclock", "0", Num(kDt)});
  Cmd(do_clear_schedule, {"deletetasks"});
  Cmd(do_add_schedule, {"addtask", "Simulate", "/n1/##[CLASS=hsolver]", "-action", "PROCESS"});
  Hsolve* h = Solver("/n1", "compartment", 1);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->ncompts, 0);
  Cmd(do_reset, {"reset"});
  // The nernst element is not scheduled: its E stays as set.
  Cmd(do_set, {"setfield", "/n1/c/E", "E", "0.033"});
  Cmd(do_simulate, {"step", "1"});
  EXPECT_EQ(Tab("/n1/c/tab")->Ek, 0.033f);
  // An EK message from a compartment.
  Cmd(do_create, {"create", "neutral", "/n2"});
  Compartment("/n2/c", "compartment", Params{1e9, 1e-11, 1e8, -0.07, -0.07});
  Cmd(do_create, {"create", "tabchannel", "/n2/c/tab"});
  Cmd(do_add_msg, {"addmsg", "/n2/c/tab", "/n2/c", "CHANNEL", "Gk", "Ek"});
  Cmd(do_add_msg, {"addmsg", "/n2/c", "/n2/c/tab", "EK", "Em"});
  testing::internal::CaptureStdout();
  Solver("/n2", "compartment", 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("** Error -  during SETUP of /n2/solve: EK message from unsupported object for /n2/c/tab\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(GetElement("/n2/solve"), nullptr);
  EXPECT_EQ(IsHsolved(GetElement("/n2/c/tab")), 0);
  EXPECT_EQ(IsHsolved(GetElement("/n2/c")), 0);
}

namespace {

// An HH cable of n compartments whose squid channels are tabchannels made
// by setupalpha (3000 divisions over -0.1..0.05 V), 0.1 nA into c0.
void TabCable(const std::string& cell, int n) {
  Start();
  constexpr double pi = 3.14159265358979323846;
  const double len = 1e-3 / n, dia = 1e-6, area = pi * dia * len;
  Cmd(do_create, {"create", "neutral", cell});
  for (int i = 0; i < n; ++i) {
    const std::string c = cell + "/c" + std::to_string(i);
    Compartment(c, "compartment",
                Params{4 / area, 0.01 * area, len / (pi * dia * dia / 4), -0.054387, -0.065, i == 0 ? 1e-10 : 0.0});
    if (i > 0) Join(cell + "/c" + std::to_string(i - 1), c, false);
    const std::string na = c + "/Na", k = c + "/K";
    Cmd(do_create, {"create", "tabchannel", na});
    Cmd(do_set, {"setfield", na, "Ek", "0.05", "Gbar", Num(1200 * area), "Xpower", "3", "Ypower", "1"});
    Cmd(SetupAlpha, {"setupalpha", na, "X", "-4000", "-1e5", "-1", "0.04", "-0.01", "4000", "0", "0", "0.065", "0.018"});
    Cmd(SetupAlpha, {"setupalpha", na, "Y", "70", "0", "0", "0.065", "0.02", "1000", "0", "1", "0.035", "-0.01"});
    Cmd(do_create, {"create", "tabchannel", k});
    Cmd(do_set, {"setfield", k, "Ek", "-0.077", "Gbar", Num(360 * area), "Xpower", "4"});
    Cmd(SetupAlpha, {"setupalpha", k, "X", "-550", "-1e4", "-1", "0.055", "-0.01", "125", "0", "0", "0.065", "0.08"});
    for (const std::string& ch : {na, k}) {
      Cmd(do_add_msg, {"addmsg", c, ch, "VOLTAGE", "Vm"});
      Cmd(do_add_msg, {"addmsg", ch, c, "CHANNEL", "Gk", "Ek"});
    }
  }
}

// Upward crossings of 0 V at c0 and at the far end over t_end.
std::vector<std::vector<double>> Spikes(const std::string& cell, int n, int chanmode, double dt, double t_end) {
  TabCable(cell, n);
  Cmd(do_clear_schedule, {"deletetasks"});
  Cmd(do_set_clock, {"setclock", "0", Num(dt)});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=channel]", "-action", "PROCESS"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Solver(cell, "compartment", chanmode);
  Cmd(do_reset, {"reset"});
  std::vector<std::vector<double>> times(2);
  const int sites[2] = {0, n - 1};
  double before[2];
  auto vm = [&](int i) {
    return static_cast<compartment_type*>(GetElement((cell + "/c" + std::to_string(i)).c_str()))->Vm;
  };
  for (int s = 0; s < 2; ++s) before[s] = vm(sites[s]);
  const int steps = static_cast<int>(std::lround(t_end / dt));
  for (int step = 1; step <= steps; ++step) {
    Cmd(do_simulate, {"step", "1"});
    for (int s = 0; s < 2; ++s) {
      double now = vm(sites[s]);
      if (before[s] < 0 && now >= 0) times[s].push_back((step - 1 + before[s] / (before[s] - now)) * dt);
      before[s] = now;
    }
  }
  return times;
}

}  // namespace

TEST(ChanMode1, SpikeTimesMatchChanMode0) {
  auto element = Spikes("/tab0", 200, 0, 5e-5, 0.03);
  auto solved = Spikes("/tab1", 200, 1, 5e-5, 0.03);
  for (int s = 0; s < 2; ++s) {
    ASSERT_GE(element[s].size(), 2u) << "site " << s;
    ASSERT_EQ(element[s].size(), solved[s].size()) << "site " << s;
    for (size_t k = 0; k < element[s].size(); ++k)
      EXPECT_NEAR(solved[s][k], element[s][k], 1e-4) << "site " << s << " spike " << k;
  }
}
