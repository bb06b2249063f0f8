// The compiled chanmodes: the op stream of a small cell worked by hand,
// spike times of an HH cable against the element-based mode, synaptic
// events between solved cells against the unsolved pair, the refractory
// count, the Mg block, the set-up limits, a step change between resets,
// and the faults the solver guards against.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "calcium/concen/concen_struct.h"
#include "compartments/segment/segment_struct.h"
#include "kernel/copy.h"
#include "sources/devices/devices_struct.h"
#include "synapses/newconn/newconn_struct.h"
#include "tables/olf/olf_struct.h"
#include "tests/unit/hsolve/hines_fixture.h"

using namespace hines_test;

void SetupAlpha(int argc, char** argv);

// Allocations by operator new while counting is on. (The replacements pair
// malloc with free; the compiler's pairing check cannot see that.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

std::string Stdout(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

tab_channel_type* Tab(const std::string& path) { return static_cast<tab_channel_type*>(GetElement(path.c_str())); }

// Both entries of a gate's tables hold one value (A alpha, B alpha + beta,
// 1/s), over xdivs divisions of -0.1..0.1 V.
void ConstantGate(const std::string& tab, const char* gate, double A, double B, int xdivs = 1) {
  Cmd(do_call_element, {"call", tab, "TABCREATE", gate, std::to_string(xdivs), "-0.1", "0.1"});
  tab_channel_type* c = Tab(tab);
  interpol_struct* a = gate[0] == 'X' ? c->X_A : gate[0] == 'Y' ? c->Y_A : c->Z_A;
  interpol_struct* b = gate[0] == 'X' ? c->X_B : gate[0] == 'Y' ? c->Y_B : c->Z_B;
  for (int r = 0; r <= xdivs; ++r) {
    a->table[r] = A;
    b->table[r] = B;
  }
}

void Channel(const std::string& compt, const std::string& ch) {
  Cmd(do_add_msg, {"addmsg", compt, ch, "VOLTAGE", "Vm"});
  Cmd(do_add_msg, {"addmsg", ch, compt, "CHANNEL", "Gk", "Ek"});
}

void Fresh(double dt) {
  Start();
  Cmd(do_clear_schedule, {"deletetasks"});
  Cmd(do_set_clock, {"setclock", "0", Num(dt)});
}

void Schedule(const std::string& cell) {
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=channel]", "-action", "PROCESS"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[CLASS=hsolver]", "-action", "PROCESS"});
}

std::vector<int> Ops(const Hsolve* h) { return std::vector<int>(h->ops, h->ops + h->nops); }

compartment_type* Compt(const std::string& path) { return static_cast<compartment_type*>(GetElement(path.c_str())); }

// ---- the op stream of the two-channel compartment ---------------------------------------

constexpr double kDt = 1e-5;  // s

// One compartment (Rm 1e9 ohm, Cm 1e-11 F, Em and initVm -70 mV) with
// tabchannel A (Ek 45 mV, Gbar 1 nS, X^3 Y) and tabchannel B (Ek -82 mV,
// Gbar 2 nS, X^4), all gates integrated, with constant rates.
Hsolve* TwoChannelCell(const std::string& cell, int chanmode) {
  Fresh(kDt);
  Cmd(do_create, {"create", "neutral", cell});
  const std::string c = cell + "/c";
  Compartment(c, "compartment", Params{1e9, 1e-11, 1e7, -0.07, -0.07});
  Cmd(do_create, {"create", "tabchannel", c + "/A"});
  Cmd(do_set, {"setfield", c + "/A", "Ek", "0.045", "Gbar", "1e-9", "Xpower", "3", "Ypower", "1"});
  ConstantGate(c + "/A", "X", 100, 300);
  ConstantGate(c + "/A", "Y", 20, 120);
  Cmd(do_create, {"create", "tabchannel", c + "/B"});
  Cmd(do_set, {"setfield", c + "/B", "Ek", "-0.082", "Gbar", "2e-9", "Xpower", "4"});
  ConstantGate(c + "/B", "X", 50, 250);
  Channel(c, c + "/A");
  Channel(c, c + "/B");
  Schedule(cell);
  Hsolve* h = Solver(cell, "compartment", chanmode);
  Cmd(do_reset, {"reset"});
  return h;
}

TEST(ChanMode2, TwoChannelCompartmentCompilesToItsOpList) {
  Hsolve* h = TwoChannelCell("/ops", 2);
  ASSERT_NE(h, nullptr);
  const std::vector<int> expected = {101, 5100, 3001, 4001, 0, 3, 4001, 2, 1, 3200, 3001, 4001, 4, 4, 3200, 102};
  EXPECT_EQ(Ops(h), expected);
  EXPECT_EQ(h->ntab, 6);
  EXPECT_EQ(h->ncols, 6);
  ASSERT_EQ(h->nchips, 11);
  // Reset put the gates at A/B; D0 = 1 + dt/(Rm Cm).
  const double Cm = static_cast<float>(1e-11);
  const std::vector<double> chip = {static_cast<float>(-0.07 / 1e9), 0.0,
                                    static_cast<float>(0.045), static_cast<float>(1e-9), 1.0 / 3, 1.0 / 6,
                                    static_cast<float>(-0.082), static_cast<float>(2e-9), 0.2,
                                    kDt / Cm, 1 + kDt / (static_cast<float>(1e9) * Cm)};
  for (int k = 0; k < h->nchips; ++k) EXPECT_NEAR(h->chip[k], chip[k], 1e-12 * std::fabs(chip[k])) << "slot " << k;
  // One step by hand: each gate X' = ((2 - H) X + J)/H with H = 1 + B dt/2,
  // J = A dt; the row of the implicit step with both channels.
  auto gate = [](double X, double A, double B) {
    const double H = 1 + B * kDt / 2;
    return ((2 - H) * X + A * kDt) / H;
  };
  const double xa = gate(1.0 / 3, 100, 300), ya = gate(1.0 / 6, 20, 120), xb = gate(0.2, 50, 250);
  const double ga = chip[3] * xa * xa * xa * ya, gb = chip[7] * std::pow(xb, 4);
  const double V0 = static_cast<float>(-0.07), k = kDt / Cm;
  const double V1 = (V0 + k * (chip[0] + ga * chip[2] + gb * chip[6])) / (chip[10] + k * (ga + gb));
  Cmd(do_simulate, {"step", "1"});
  EXPECT_NEAR(h->chip[4], xa, 1e-15);
  EXPECT_NEAR(h->chip[5], ya, 1e-15);
  EXPECT_NEAR(h->chip[8], xb, 1e-15);
  EXPECT_NEAR(Compt("/ops/c")->Vm, V1, 1e-15);
  // HSAVE writes the gate states back.
  Cmd(do_call_element, {"call", "/ops/solve", "HSAVE"});
  EXPECT_NEAR(Tab("/ops/c/A")->X, xa, 1e-15);
  // A changed Gbar counts once HPUT has put it into the solver.
  Cmd(do_set, {"setfield", "/ops/c/A", "Gbar", "5e-9"});
  EXPECT_EQ(h->chip[3], chip[3]);
  Cmd(do_call_element, {"call", "/ops/solve", "HPUT", "/ops/c/A"});
  EXPECT_EQ(h->chip[3], static_cast<float>(5e-9));
  EXPECT_NEAR(h->chip[4], xa, 1e-15);  // the gate states as they were
  Cmd(do_delete_element, {"delete", "/ops"});
}

// ---- spike times against chanmode 0 ------------------------------------------------------

// An HH cable of n compartments whose squid channels are copies of one
// prototype pair of tabchannels (setupalpha, 3000 divisions over
// -0.1..0.05 V), 0.1 nA into c0.
void TabCable(const std::string& cell, int n) {
  constexpr double pi = 3.14159265358979323846;
  const double len = 1e-3 / n, dia = 1e-6, area = pi * dia * len;
  Cmd(do_create, {"create", "neutral", cell});
  const std::string lib = cell + "/proto";
  Cmd(do_create, {"create", "neutral", lib});
  Cmd(do_create, {"create", "tabchannel", lib + "/Na"});
  Cmd(do_set, {"setfield", lib + "/Na", "Ek", "0.05", "Xpower", "3", "Ypower", "1"});
  Cmd(SetupAlpha, {"setupalpha", lib + "/Na", "X", "-4000", "-1e5", "-1", "0.04", "-0.01", "4000", "0", "0", "0.065",
                   "0.018"});
  Cmd(SetupAlpha, {"setupalpha", lib + "/Na", "Y", "70", "0", "0", "0.065", "0.02", "1000", "0", "1", "0.035",
                   "-0.01"});
  Cmd(do_create, {"create", "tabchannel", lib + "/K"});
  Cmd(do_set, {"setfield", lib + "/K", "Ek", "-0.077", "Xpower", "4"});
  Cmd(SetupAlpha, {"setupalpha", lib + "/K", "X", "-550", "-1e4", "-1", "0.055", "-0.01", "125", "0", "0", "0.065",
                   "0.08"});
  for (int i = 0; i < n; ++i) {
    const std::string c = cell + "/c" + std::to_string(i);
    Compartment(c, "compartment",
                Params{4 / area, 0.01 * area, len / (pi * dia * dia / 4), -0.054387, -0.065, i == 0 ? 1e-10 : 0.0});
    if (i > 0) Join(cell + "/c" + std::to_string(i - 1), c, false);
    Cmd(do_copy, {"copy", lib + "/Na", c + "/Na"});
    Cmd(do_set, {"setfield", c + "/Na", "Gbar", Num(1200 * area)});
    Cmd(do_copy, {"copy", lib + "/K", c + "/K"});
    Cmd(do_set, {"setfield", c + "/K", "Gbar", Num(360 * area)});
    Channel(c, c + "/Na");
    Channel(c, c + "/K");
  }
}

std::vector<double> SpikeTimes(const std::string& cell, int n, int chanmode, double dt, double t_end) {
  Fresh(dt);
  TabCable(cell, n);
  Schedule(cell);
  Hsolve* h = Solver(cell, "compartment", chanmode);
  EXPECT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  std::vector<double> times;
  // Chanmodes above 2 keep the potentials in the solver only.
  compartment_type* end = Compt(cell + "/c" + std::to_string(n - 1));
  const double* vm = chanmode >= 2 && h ? &h->vm[h->hnum[n - 1]] : &end->Vm;
  double before = *vm;
  const int steps = static_cast<int>(std::lround(t_end / dt));
  for (int step = 1; step <= steps; ++step) {
    Cmd(do_simulate, {"step", "1"});
    const double now = *vm;
    if (before < 0 && now >= 0) times.push_back((step - 1 + before / (before - now)) * dt);
    before = now;
  }
  Cmd(do_delete_element, {"delete", cell});
  return times;
}

TEST(ChanMode2, HHCableSpikesAtTheTimesOfChanMode0) {
  const auto element = SpikeTimes("/hh0", 50, 0, 2e-5, 0.04);
  for (int mode : {2, 3, 4, 5}) {
    const auto solved = SpikeTimes("/hh" + std::to_string(mode), 50, mode, 2e-5, 0.04);
    ASSERT_GE(element.size(), 2u);
    ASSERT_EQ(element.size(), solved.size()) << "chanmode " << mode;
    for (size_t k = 0; k < element.size(); ++k) EXPECT_NEAR(solved[k], element[k], 5e-5) << "spike " << k;
  }
}

// ---- synaptic events between cells ---------------------------------------------------------

// A driving compartment held at 0 V (Em 0) whose spikegen (thresh -10 mV)
// fires once, at the first step; a synchan (Ek 0, gmax 1 nS, tau1 1 ms,
// tau2 3 ms, delay 1 ms) on a passive compartment of another cell receives
// it. Returns the synchan's conductance (S) at every step.
std::vector<double> SynapseTrace(const std::string& tag, bool solved) {
  Fresh(1e-5);
  const std::string a = "/pre" + tag, b = "/post" + tag;
  Cmd(do_create, {"create", "neutral", a});
  Compartment(a + "/c", "compartment", Params{1e8, 1e-10, 1e7, 0.0, 0.0});
  Cmd(do_create, {"create", "spikegen", a + "/c/spike"});
  Cmd(do_set, {"setfield", a + "/c/spike", "thresh", "-0.01", "abs_refract", "10"});
  Cmd(do_add_msg, {"addmsg", a + "/c", a + "/c/spike", "INPUT", "Vm"});
  Cmd(do_create, {"create", "neutral", b});
  Compartment(b + "/c", "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  const std::string syn = b + "/c/syn";
  Cmd(do_create, {"create", "synchan", syn});
  Cmd(do_set, {"setfield", syn, "Ek", "0", "gmax", "1e-9", "tau1", "1e-3", "tau2", "3e-3"});
  Cmd(do_add_msg, {"addmsg", a + "/c/spike", syn, "SPIKE"});
  Cmd(do_set, {"setfield", syn, "synapse[0].delay", "1e-3"});
  Channel(b + "/c", syn);
  if (solved) {
    Cmd(do_add_schedule, {"addtask", "Simulate", "/##[CLASS=hsolver]", "-action", "PROCESS"});
    Solver(a, "compartment", 2);
    Hsolve* h = Solver(b, "compartment", 2);
    EXPECT_NE(h, nullptr);
  } else {
    // The shipped schedule's order: channels, then membranes, then the
    // spike generators (the solvers, in their own task, step both cells
    // alike whichever was created first).
    Cmd(do_add_schedule, {"addtask", "Simulate", syn, "-action", "INIT"});
    Cmd(do_add_schedule, {"addtask", "Simulate", syn, "-action", "PROCESS"});
    Cmd(do_add_schedule, {"addtask", "Simulate", a + "/##[TYPE=compartment]", "-action", "PROCESS"});
    Cmd(do_add_schedule, {"addtask", "Simulate", b + "/##[TYPE=compartment]", "-action", "PROCESS"});
    Cmd(do_add_schedule, {"addtask", "Simulate", a + "/##[TYPE=spikegen]", "-action", "PROCESS"});
  }
  Cmd(do_reset, {"reset"});
  Hsolve* h = solved ? static_cast<Hsolve*>(GetElement((b + "/solve").c_str())) : nullptr;
  Synchan_type* s = static_cast<Synchan_type*>(GetElement(syn.c_str()));
  std::vector<double> g;
  for (int step = 0; step < 600; ++step) {
    Cmd(do_simulate, {"step", "1"});
    if (h) {
      // norm Y, from the channel's slots.
      const int m = 1;
      g.push_back(s->norm * h->chip[h->childchips[m] + 1]);
    } else {
      g.push_back(s->Gk);
    }
  }
  Cmd(do_delete_element, {"delete", a});
  Cmd(do_delete_element, {"delete", b});
  return g;
}

TEST(ChanMode2, SpikeBetweenSolvedCellsGivesTheUnsolvedConductance) {
  const auto plain = SynapseTrace("0", false);
  const auto solved = SynapseTrace("1", true);
  double peak = 0.0;
  for (double v : plain) peak = std::max(peak, v);
  ASSERT_GT(peak, 1e-10);
  size_t first_plain = 0, first_solved = 0;
  while (first_plain < plain.size() && plain[first_plain] == 0.0) ++first_plain;
  while (first_solved < solved.size() && solved[first_solved] == 0.0) ++first_solved;
  EXPECT_EQ(first_solved, first_plain);
  for (size_t k = 0; k < plain.size(); ++k) EXPECT_NEAR(solved[k], plain[k], 1e-3 * peak) << "step " << k;
}

// ---- refractory steps and the Mg block --------------------------------------------------

TEST(ChanMode2, SpikegenWaitsItsRefractorySteps) {
  // Held above threshold, the generator fires at the first step and then,
  // as the element does, at the first step no more than half a step short
  // of abs_refract after the last: every ceil(abs_refract/dt - 1/2) =
  // ceil(10 - 0.5) = 10 steps.
  Fresh(1e-4);
  Cmd(do_create, {"create", "neutral", "/ref"});
  Compartment("/ref/c", "compartment", Params{1e8, 1e-10, 1e7, 0.0, 0.0});
  Cmd(do_create, {"create", "spikegen", "/ref/c/spike"});
  Cmd(do_set, {"setfield", "/ref/c/spike", "thresh", "-0.01", "abs_refract", "1e-3"});
  Cmd(do_add_msg, {"addmsg", "/ref/c", "/ref/c/spike", "INPUT", "Vm"});
  Schedule("/ref");
  Hsolve* h = Solver("/ref", "compartment", 2);
  ASSERT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  EXPECT_EQ(h->ops[h->childops[1] + 2], 10);
  Spikegen_type* g = static_cast<Spikegen_type*>(GetElement("/ref/c/spike"));
  std::vector<int> fired;
  float last = g->lastevent = -1.0f;
  for (int step = 1; step <= 40; ++step) {
    Cmd(do_simulate, {"step", "1"});
    if (g->lastevent != last) fired.push_back(step);
    last = g->lastevent;
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 11, 21, 31}));
  Cmd(do_delete_element, {"delete", "/ref"});
}

TEST(ChanMode4, MgBlockScalesTheConductanceAtZeroVolts) {
  // At V = 0 the block passes KMg_A/(CMg + KMg_A) = 3.57/(1.2 + 3.57). The
  // cell sits at 0 V (Em 0, the channel's Ek 0), so nothing moves it.
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", "/mg"});
  Compartment("/mg/c", "compartment", Params{1e8, 1e-10, 1e7, 0.0, 0.0});
  Cmd(do_create, {"create", "Mg_block", "/mg/c/block"});
  Cmd(do_set, {"setfield", "/mg/c/block", "KMg_A", "3.57", "KMg_B", "0.062", "CMg", "1.2"});
  Cmd(do_create, {"create", "synchan", "/mg/c/syn"});
  Cmd(do_set, {"setfield", "/mg/c/syn", "Ek", "0", "gmax", "1e-9", "tau1", "1e-3", "tau2", "3e-3"});
  Cmd(do_add_msg, {"addmsg", "/mg/c/syn", "/mg/c/block", "CHANNEL", "Gk", "Ek"});
  Cmd(do_add_msg, {"addmsg", "/mg/c/block", "/mg/c", "CHANNEL", "Gk", "Ek"});
  Cmd(do_add_msg, {"addmsg", "/mg/c", "/mg/c/block", "VOLTAGE", "Vm"});
  Cmd(do_add_msg, {"addmsg", "/mg/c", "/mg/c/syn", "VOLTAGE", "Vm"});
  Schedule("/mg");
  Hsolve* h = Solver("/mg", "compartment", 4);
  ASSERT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  // The block was created first; it stands right after its channel.
  ASSERT_EQ(h->childtypes[1], CH_SYNCHAN);
  ASSERT_EQ(h->childtypes[2], CH_MGBLOCK);
  const int o = h->childops[1];
  EXPECT_EQ(h->ops[o], 4100);
  EXPECT_EQ(h->ops[o + 4], 4200);
  h->chip[h->childchips[1]] = 1.0;  // X: as after an event
  Cmd(do_simulate, {"step", "1"});
  const double unblocked = h->givals[h->childgiv[1]], blocked = h->givals[h->childgiv[2]];
  ASSERT_GT(unblocked, 0.0);
  const double KA = static_cast<float>(3.57), C = static_cast<float>(1.2);
  EXPECT_NEAR(blocked / unblocked, KA / (C + KA), 1e-12);
  Cmd(do_delete_element, {"delete", "/mg"});
}

// ---- the limits of the set-up ---------------------------------------------------------------

struct Limit {
  const char* what;
  int channels;          // one distinct gate each
  float xpower;
  int synapses;          // one distinct synapse type each
  const char* message;
};

TEST(ChanMode2, SetupRefusesWhatItCannotCompile) {
  const Limit cases[] = {
      {"20 gates", 20, 1, 0, nullptr},
      {"21 gates", 21, 1, 0, "too many tab[2D]channel tables.\n"},
      {"Xpower 7", 1, 7, 0, "Xpower of /lim/c/t0 should be in range 1-6 for chanmode >= 2.\n"},
      {"Xpower 0.5", 1, 0.5f, 0, "Xpower of /lim/c/t0 should be in range 1-6 for chanmode >= 2.\n"},
      {"15 synapse types", 0, 1, 15, nullptr},
      {"16 synapse types", 0, 1, 16, "too many synaptic channel types.\n"},
  };
  for (const Limit& l : cases) {
    Fresh(1e-5);
    Cmd(do_create, {"create", "neutral", "/lim"});
    Compartment("/lim/c", "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
    for (int k = 0; k < l.channels; ++k) {
      const std::string t = "/lim/c/t" + std::to_string(k);
      Cmd(do_create, {"create", "tabchannel", t});
      Cmd(do_set, {"setfield", t, "Gbar", "1e-9", "Xpower", Num(l.xpower)});
      ConstantGate(t, "X", 10, 30);
      Channel("/lim/c", t);
    }
    for (int k = 0; k < l.synapses; ++k) {
      const std::string s = "/lim/c/s" + std::to_string(k);
      Cmd(do_create, {"create", "synchan", s});
      Cmd(do_set, {"setfield", s, "gmax", "1e-9", "tau1", Num(1e-3 * (k + 1)), "tau2", "5e-2"});
      Channel("/lim/c", s);
    }
    Cmd(do_reset, {"reset"});  // the synchans' constants
    Hsolve* h = nullptr;
    const std::string out = Stdout([&] { h = Solver("/lim", "compartment", 2); });
    if (!l.message) {
      EXPECT_NE(h, nullptr) << l.what;
    } else {
      EXPECT_EQ(h, nullptr) << l.what;
      EXPECT_NE(out.find(std::string(" during SETUP of /lim/solve: ") + l.message), std::string::npos)
          << l.what << ": " << out;
    }
    Cmd(do_delete_element, {"delete", "/lim"});
  }
}

// ---- a step change between resets -------------------------------------------------------

// The HH cable with a synchan on its last compartment that the cable's own
// spike generator (at c0) drives; Vm of the last compartment, per step.
std::vector<double> Trace(const std::string& cell, const std::vector<std::pair<double, int>>& runs) {
  Fresh(runs[0].first);
  TabCable(cell, 20);
  const std::string c0 = cell + "/c0", end = cell + "/c19";
  Cmd(do_create, {"create", "spikegen", c0 + "/spike"});
  Cmd(do_set, {"setfield", c0 + "/spike", "thresh", "0", "abs_refract", "2e-3"});
  Cmd(do_add_msg, {"addmsg", c0, c0 + "/spike", "INPUT", "Vm"});
  Cmd(do_create, {"create", "synchan", end + "/syn"});
  Cmd(do_set, {"setfield", end + "/syn", "Ek", "0", "gmax", "1e-10", "tau1", "1e-3", "tau2", "2e-3"});
  Cmd(do_add_msg, {"addmsg", c0 + "/spike", end + "/syn", "SPIKE"});
  Cmd(do_set, {"setfield", end + "/syn", "synapse[0].delay", "1e-3"});
  Channel(end, end + "/syn");
  Schedule(cell);
  Hsolve* h = Solver(cell, "compartment", 2);
  EXPECT_NE(h, nullptr);
  std::vector<double> v;
  for (auto [dt, steps] : runs) {
    Cmd(do_set_clock, {"setclock", "0", Num(dt)});
    Cmd(do_reset, {"reset"});
    v.clear();
    for (int s = 0; s < steps; ++s) {
      Cmd(do_simulate, {"step", "1"});
      v.push_back(Compt(end)->Vm);
    }
  }
  Cmd(do_delete_element, {"delete", cell});
  return v;
}

TEST(ChanMode2, StepChangedBetweenResetsEqualsFreshSetup) {
  const auto changed = Trace("/dt0", {{2e-5, 300}, {5e-5, 600}});
  const auto fresh = Trace("/dt1", {{5e-5, 600}});
  ASSERT_EQ(changed.size(), fresh.size());
  double lo = 0, hi = -1;
  for (size_t k = 0; k < fresh.size(); ++k) {
    EXPECT_NEAR(changed[k], fresh[k], 1e-9) << "step " << k;
    lo = std::min(lo, fresh[k]);
    hi = std::max(hi, fresh[k]);
  }
  EXPECT_GT(hi, 0.0);  // the cable spiked within the run
}

// ---- no allocation in PROCESS -------------------------------------------------------------

TEST(ChanMode2, ProcessAllocatesNothing) {
  for (int mode : {2, 4}) {
    Fresh(2e-5);
    TabCable("/alloc", 20);
    Cmd(do_create, {"create", "spikegen", "/alloc/c0/spike"});
    Cmd(do_set, {"setfield", "/alloc/c0/spike", "thresh", "0", "abs_refract", "2e-3"});
    Cmd(do_add_msg, {"addmsg", "/alloc/c0", "/alloc/c0/spike", "INPUT", "Vm"});
    Cmd(do_create, {"create", "synchan", "/alloc/c19/syn"});
    Cmd(do_set, {"setfield", "/alloc/c19/syn", "gmax", "1e-10", "tau1", "1e-3", "tau2", "2e-3"});
    Cmd(do_add_msg, {"addmsg", "/alloc/c0/spike", "/alloc/c19/syn", "SPIKE"});
    Channel("/alloc/c19", "/alloc/c19/syn");
    Schedule("/alloc");
    Hsolve* h = Solver("/alloc", "compartment", mode);
    ASSERT_NE(h, nullptr);
    Cmd(do_reset, {"reset"});
    Action process = {const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
    int syn = 0;
    for (int k = 1; k <= h->nchildren; ++k)
      if (h->childtypes[k] == CH_SYNCHAN) syn = k;
    ASSERT_GT(syn, 0);
    const double* v0 = &h->vm[h->hnum[0]];
    double vmax = -1;
    allocations = 0;
    counting = true;
    for (int s = 0; s < 2000; ++s) {
      CallElement(h, &process);
      vmax = std::max(vmax, *v0);
      simulation_time += 2e-5;
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0) << "chanmode " << mode;
    // The cable fired and its spikes reached the synapse within the steps.
    EXPECT_GT(vmax, 0.0);
    EXPECT_GT(h->chip[h->childchips[syn] + 1], 0.0);  // Y
    Cmd(do_delete_element, {"delete", "/alloc"});
  }
}

// ---- faults the solver guards against ---------------------------------------------------

TEST(ChanMode2, UndefinedOpAbandonsTheStep) {
  Hsolve* h = TwoChannelCell("/bad", 2);
  ASSERT_NE(h, nullptr);
  h->ops[1] = 9999;  // in place of 5100
  const double before = Compt("/bad/c")->Vm;
  const std::string out = Stdout([] { Cmd(do_simulate, {"step", "1"}); });
  EXPECT_NE(out.find("Error hsolve: undefined chip operation #1: 101 9999 3001"), std::string::npos) << out;
  EXPECT_EQ(Compt("/bad/c")->Vm, before);
  Cmd(do_delete_element, {"delete", "/bad"});
}

TEST(ChanMode2, ConcentrationGateWithoutConcenIsRefused) {
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", "/zc"});
  Compartment("/zc/c", "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_create, {"create", "tabchannel", "/zc/c/kca"});
  Cmd(do_set, {"setfield", "/zc/c/kca", "Gbar", "1e-9", "Zpower", "1", "Z_conc", "1"});
  ConstantGate("/zc/c/kca", "Z", 10, 30);
  Channel("/zc/c", "/zc/c/kca");
  Hsolve* h = nullptr;
  const std::string out = Stdout([&] { h = Solver("/zc", "compartment", 2); });
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(out.find("message type #1 to /zc/c/kca not found."), std::string::npos) << out;
  EXPECT_EQ(IsHsolved(GetElement("/zc/c/kca")), 0);
  Cmd(do_delete_element, {"delete", "/zc"});
}

TEST(ChanMode2, DeletingASolvedChannelReleasesTheCell) {
  Hsolve* h = TwoChannelCell("/del", 2);
  ASSERT_NE(h, nullptr);
  Cmd(do_simulate, {"step", "2"});
  const std::string out = Stdout([] { Cmd(do_delete_element, {"delete", "/del/c/A"}); });
  EXPECT_NE(out.find("/del/c/A is deleted while the solver /del/solve computes it"), std::string::npos) << out;
  EXPECT_EQ(h->ncompts, 0);
  EXPECT_EQ(h->ops, nullptr);
  EXPECT_EQ(IsHsolved(GetElement("/del/c")), 0);
  EXPECT_EQ(IsHsolved(GetElement("/del/c/B")), 0);
  Action process = {const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(HinesSolver(h, &process), -1);  // "reset required"
  Cmd(do_delete_element, {"delete", "/del"});
}

// Two Ca_concen pools; channel X feeds Ca0, and channel W, which takes its
// reversal potential from a nernst reading Ca1, feeds Ca0 too. The stream
// selects Ca0, then Ca1 for the nernst, then Ca0 again for W's flux: the
// flux of the step holds both channels' currents.
TEST(ChanMode4, FluxOfAConcentrationSelectedTwiceKeepsBothCurrents) {
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", "/flux"});
  const std::string c = "/flux/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  for (const char* pool : {"Ca0", "Ca1"}) {
    Cmd(do_create, {"create", "Ca_concen", c + "/" + pool});
    Cmd(do_set, {"setfield", c + "/" + pool, "Ca_base", "1e-4", "tau", "0.01", "B", "1e9"});
  }
  Cmd(do_create, {"create", "tabchannel", c + "/X"});
  Cmd(do_set, {"setfield", c + "/X", "Ek", "0.1", "Gbar", "1e-9", "Xpower", "1"});
  ConstantGate(c + "/X", "X", 10, 30);
  Cmd(do_create, {"create", "tabchannel", c + "/W"});
  Cmd(do_set, {"setfield", c + "/W", "Gbar", "3e-9", "Xpower", "1"});
  ConstantGate(c + "/W", "X", 20, 30);
  Cmd(do_create, {"create", "nernst", c + "/N"});
  Cmd(do_set, {"setfield", c + "/N", "T", "27", "valency", "2", "scale", "1", "Cin", "1e-4", "Cout", "2"});
  Cmd(do_add_msg, {"addmsg", c + "/Ca1", c + "/N", "CIN", "Ca"});
  Cmd(do_add_msg, {"addmsg", c + "/N", c + "/W", "EK", "E"});
  for (const char* ch : {"X", "W"}) {
    Channel(c, c + "/" + ch);
    Cmd(do_add_msg, {"addmsg", c + "/" + ch, c + "/Ca0", "I_Ca", "Ik"});
  }
  Schedule("/flux");
  Hsolve* h = Solver("/flux", "compartment", 4);
  ASSERT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  int x = 0, w = 0, ca0 = 0;
  for (int k = 1; k <= h->nchildren; ++k) {
    const std::string name = h->children[k]->name;
    if (name == "X") x = k;
    if (name == "W") w = k;
    if (name == "Ca0") ca0 = k;
  }
  int selections = 0;
  for (int k = 0; k + 1 < h->nops; ++k)
    if (h->ops[k] == 1000 && h->ops[k + 1] == h->childmsg[ca0]) ++selections;
  ASSERT_EQ(selections, 2);
  Cmd(do_simulate, {"step", "1"});
  const double Ix = h->givals[h->childgiv[x] + 1], Iw = h->givals[h->childgiv[w] + 1];
  EXPECT_NE(Ix, 0.0);
  EXPECT_NE(Iw, 0.0);
  EXPECT_NEAR(h->flux[h->childmsg[ca0]], Ix + Iw, 1e-12 * (std::fabs(Ix) + std::fabs(Iw)));
  // W's reversal potential is the nernst's: constant ln(Cout/Cin), the
  // inside from Ca1 and the outside from the slot kept free beside it.
  const float constant = static_cast<nernst_type*>(GetElement((c + "/N").c_str()))->constant;
  EXPECT_NEAR(h->givals[h->childgiv[w] + 2], constant * std::log(2.0 / static_cast<float>(1e-4)), 1e-9);
  Cmd(do_delete_element, {"delete", "/flux"});
}

// A Z gate read on a concentration axis of 100 divisions in a cell whose
// voltage axis has 10: above the top of the concentration axis the gate
// takes the last entry, A/B = 101/201 (instantaneous), and reads nothing
// beyond the table.
TEST(ChanMode2, ConcentrationAxisLongerThanTheVoltageAxis) {
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", "/axis"});
  const std::string c = "/axis/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_create, {"create", "Ca_concen", c + "/Ca"});
  Cmd(do_set, {"setfield", c + "/Ca", "Ca_base", "5", "tau", "0.01", "B", "1e9"});
  Cmd(do_create, {"create", "tabchannel", c + "/kca"});
  Cmd(do_set, {"setfield", c + "/kca", "Gbar", "1e-9", "Ek", "-0.09", "Xpower", "1", "Zpower", "1", "Z_conc", "1",
               "instant", "4"});
  ConstantGate(c + "/kca", "X", 10, 30, 10);
  Cmd(do_call_element, {"call", c + "/kca", "TABCREATE", "Z", "100", "0", "1"});
  tab_channel_type* t = Tab(c + "/kca");
  for (int r = 0; r <= 100; ++r) {
    t->Z_A->table[r] = 1 + r;
    t->Z_B->table[r] = 101 + r;
  }
  Channel(c, c + "/kca");
  Cmd(do_add_msg, {"addmsg", c + "/Ca", c + "/kca", "CONCEN", "Ca"});
  Schedule("/axis");
  Hsolve* h = Solver("/axis", "compartment", 2);
  ASSERT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  EXPECT_EQ(h->xdivs, 10);
  EXPECT_EQ(h->ydivs, 100);
  Cmd(do_simulate, {"step", "1"});
  const int k = 1;  // the channel sorts first
  ASSERT_EQ(h->childtypes[k], CH_TAB);
  EXPECT_NEAR(h->chip[h->childchips[k] + 1], 101.0 / 201.0, 1e-15);
  // Half way along the axis, between rows 50 and 51: interpolated.
  h->conc[h->childmsg[2]] = 0.505;
  Cmd(do_simulate, {"step", "1"});
  EXPECT_NEAR(h->chip[h->childchips[k] + 1], 51.5 / 151.5, 1e-12);
  Cmd(do_delete_element, {"delete", "/axis"});
}

// A nernst reading an inside Ca_concen (CIN) and an outside shell (COUT)
// reads the pair from two neighbouring slots, also when a buffer of the
// inside concentration sorts between them.
TEST(ChanMode2, ReversalPotentialSlotsStayTogether) {
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", "/pair"});
  const std::string c = "/pair/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_create, {"create", "Ca_concen", c + "/Ca"});
  Cmd(do_set, {"setfield", c + "/Ca", "Ca_base", "1e-4", "tau", "0.01", "B", "1e9"});
  Cmd(do_create, {"create", "fixbuffer", c + "/buf"});
  Cmd(do_set, {"setfield", c + "/buf", "Btot", "0.1", "kBf", "1e5", "kBb", "10"});
  Cmd(do_add_msg, {"addmsg", c + "/Ca", c + "/buf", "CONCEN", "Ca"});
  Cmd(do_create, {"create", "difshell", c + "/out"});
  Cmd(do_set, {"setfield", c + "/out", "C", "2", "Ceq", "2", "dia", "1e-5", "len", "1e-5", "thick", "1e-6", "val",
               "2"});
  Cmd(do_create, {"create", "nernst", c + "/N"});
  Cmd(do_set, {"setfield", c + "/N", "T", "27", "valency", "2", "scale", "1"});
  Cmd(do_add_msg, {"addmsg", c + "/Ca", c + "/N", "CIN", "Ca"});
  Cmd(do_add_msg, {"addmsg", c + "/out", c + "/N", "COUT", "C"});
  Cmd(do_create, {"create", "tabchannel", c + "/CaT"});
  Cmd(do_set, {"setfield", c + "/CaT", "Gbar", "1e-9", "Xpower", "1"});
  ConstantGate(c + "/CaT", "X", 10, 30);
  Cmd(do_add_msg, {"addmsg", c + "/N", c + "/CaT", "EK", "E"});
  Channel(c, c + "/CaT");
  Schedule("/pair");
  Hsolve* h = Solver("/pair", "compartment", 2);
  ASSERT_NE(h, nullptr);
  int ca = 0, buf = 0, out = 0, n = 0;
  for (int k = 1; k <= h->nchildren; ++k) {
    const std::string name = h->children[k]->name;
    if (name == "Ca") ca = k;
    if (name == "buf") buf = k;
    if (name == "out") out = k;
    if (name == "N") n = k;
  }
  ASSERT_TRUE(ca && buf && out && n);
  EXPECT_LT(ca, buf);
  EXPECT_LT(buf, out);  // the buffer stands between the two concentrations
  EXPECT_EQ(h->childmsg[n], h->childmsg[ca]);
  EXPECT_EQ(h->childmsg[out], h->childmsg[ca] + 1);
  EXPECT_NE(h->childmsg[buf], h->childmsg[out]);
  // HGET of the nernst gives its potential from the two slots.
  Cmd(do_reset, {"reset"});
  Cmd(do_call_element, {"call", "/pair/solve", "HGET", c + "/N"});
  nernst_type* N = static_cast<nernst_type*>(GetElement((c + "/N").c_str()));
  EXPECT_NEAR(N->E, N->constant * std::log(2.0 / static_cast<float>(1e-4)), 1e-6);
  Cmd(do_delete_element, {"delete", "/pair"});
}

// An ACTIVATION of 0.5 into a solved synchan adds 0.5 xconst1 to X before
// the step's decay: X = 0.5 tau1 (1 - e^(-dt/tau1)) e^(-dt/tau1) after one
// step from 0; an activation of 1e-11 adds nothing.
TEST(ChanMode2, ActivationMessageIntoASolvedSynchan) {
  for (double a : {0.5, 1e-11}) {
    Fresh(1e-5);
    Cmd(do_create, {"create", "compartment", "/act_src"});
    Cmd(do_set, {"setfield", "/act_src", "inject", Num(a)});
    Cmd(do_create, {"create", "neutral", "/act"});
    Compartment("/act/c", "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
    Cmd(do_create, {"create", "synchan", "/act/c/syn"});
    Cmd(do_set, {"setfield", "/act/c/syn", "Ek", "0", "gmax", "1e-9", "tau1", "1e-3", "tau2", "3e-3"});
    Channel("/act/c", "/act/c/syn");
    Cmd(do_add_msg, {"addmsg", "/act_src", "/act/c/syn", "ACTIVATION", "inject"});
    Schedule("/act");
    Hsolve* h = Solver("/act", "compartment", 2);
    ASSERT_NE(h, nullptr);
    Cmd(do_reset, {"reset"});
    Cmd(do_simulate, {"step", "1"});
    const double tau1 = static_cast<float>(1e-3), e = std::exp(-1e-5 / tau1);
    const double X = a > 1e-10 ? static_cast<float>(a) * tau1 * (1 - e) * e : 0.0;
    EXPECT_NEAR(h->chip[h->childchips[1]], X, 1e-9 * tau1) << a;
    Cmd(do_delete_element, {"delete", "/act"});
    Cmd(do_delete_element, {"delete", "/act_src"});
  }
}

// ---- concentrations ------------------------------------------------------------------------

// A Ca_concen (tau 10 ms, B 1e9) fed by a constant calcium conductance of a
// compartment held near -70 mV settles at Ca_base + B tau I, I the
// channel's current (A, inward positive); the element-based run (chanmode
// 0) of the same cell gives the same course within O(dt). 0.3 s, 30 tau.
std::vector<double> CalciumCourse(const std::string& cell, int chanmode, double* current) {
  Fresh(1e-5);
  Cmd(do_create, {"create", "neutral", cell});
  const std::string c = cell + "/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_create, {"create", "Ca_concen", c + "/Ca"});
  Cmd(do_set, {"setfield", c + "/Ca", "Ca_base", "5e-5", "tau", "0.01", "B", "1e9"});
  Cmd(do_create, {"create", "tabchannel", c + "/CaL"});
  Cmd(do_set, {"setfield", c + "/CaL", "Ek", "0.1", "Gbar", "1e-12", "Xpower", "1", "instant", "1"});
  ConstantGate(c + "/CaL", "X", 1, 1);
  Channel(c, c + "/CaL");
  Cmd(do_add_msg, {"addmsg", c + "/CaL", c + "/Ca", "I_Ca", "Ik"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[TYPE=Ca_concen]", "-action", "INIT"});
  Cmd(do_add_schedule, {"addtask", "Simulate", cell + "/##[TYPE=Ca_concen]", "-action", "PROCESS"});
  Schedule(cell);
  Hsolve* h = Solver(cell, "compartment", chanmode);
  EXPECT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  Ca_concen_type* ca = static_cast<Ca_concen_type*>(GetElement((c + "/Ca").c_str()));
  std::vector<double> course;
  for (int step = 0; step < 30000; ++step) {
    Cmd(do_simulate, {"step", "1"});
    course.push_back(chanmode == 0 ? ca->Ca : h->conc[h->childmsg[2]]);
  }
  if (chanmode == 4) *current = h->givals[h->childgiv[1] + 1];
  Cmd(do_delete_element, {"delete", cell});
  return course;
}

TEST(Concentrations, CaConcenSettlesAtBaseplusBTauI) {
  double I = 0.0;
  const auto solved = CalciumCourse("/ca4", 4, &I);
  ASSERT_GT(I, 0.0);
  EXPECT_NEAR(solved.back(), 5e-5 + static_cast<float>(1e9) * static_cast<float>(0.01) * I, 1e-6 * solved.back());
  const auto element = CalciumCourse("/ca0", 0, nullptr);
  const auto two = CalciumCourse("/ca2", 2, nullptr);
  double rise = solved.back() - 5e-5;
  for (size_t k = 0; k < element.size(); k += 97) {
    EXPECT_NEAR(two[k], element[k], 2e-3 * rise) << "step " << k;
    EXPECT_NEAR(two[k], solved[k], 1e-9 * rise) << "step " << k;
  }
}

// Three shells of one compartment with radial diffusion (D 2e-10 m^2/s)
// and no influx: the amount, sum C vol, stays as it was, under backward
// Euler and under Crank-Nicolson; the concentrations even out.
TEST(Concentrations, ShellStackConservesItsAmount) {
  for (bool crank : {false, true}) {
    Fresh(1e-4);
    Cmd(do_create, {"create", "neutral", "/stack"});
    const std::string c = "/stack/c";
    Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
    Cmd(do_set, {"setfield", c, "dia", "2e-6", "len", "10e-6"});
    const char* names[] = {"a", "b", "e"};
    const char* dias[] = {"2e-6", "1.6e-6", "1.0e-6"};
    const char* thicks[] = {"0.2e-6", "0.3e-6", "0.5e-6"};
    const char* ceqs[] = {"1e-3", "0", "5e-4"};
    for (int s = 0; s < 3; ++s) {
      const std::string p = c + "/" + names[s];
      Cmd(do_create, {"create", "difshell", p});
      Cmd(do_set, {"setfield", p, "shape_mode", "0", "len", "10e-6", "dia", dias[s], "thick", thicks[s], "D", "2e-10",
                   "val", "2", "Ceq", ceqs[s]});
    }
    Cmd(do_add_msg, {"addmsg", c + "/b", c + "/a", "DIFF_UP", "prev_C", "thick"});
    Cmd(do_add_msg, {"addmsg", c + "/a", c + "/b", "DIFF_DOWN", "prev_C", "thick"});
    Cmd(do_add_msg, {"addmsg", c + "/e", c + "/b", "DIFF_UP", "prev_C", "thick"});
    Cmd(do_add_msg, {"addmsg", c + "/b", c + "/e", "DIFF_DOWN", "prev_C", "thick"});
    Schedule("/stack");
    Cmd(do_create, {"create", "hsolve", "/stack/solve"});
    if (crank) Cmd(do_set_method, {"setmethod", "/stack/solve", "11"});
    Hsolve* h = Solver("/stack", "compartment", 2);
    ASSERT_NE(h, nullptr);
    Cmd(do_reset, {"reset"});
    ASSERT_EQ(h->ndiffs, 1);
    ASSERT_EQ(h->nshells[0], 3);
    auto amount = [&] {
      double a = 0;
      for (int k = 1; k <= h->nchildren; ++k)
        a += h->conc[h->childmsg[k]] * static_cast<difshell_type*>(h->children[k])->vol;
      return a;
    };
    const double before = amount();
    ASSERT_GT(before, 0.0);
    Cmd(do_simulate, {"step", "2000"});
    EXPECT_NEAR(amount(), before, 1e-12 * before) << (crank ? "Crank-Nicolson" : "backward Euler");
    const double spread = std::fabs(h->conc[h->childmsg[1]] - h->conc[h->childmsg[3]]);
    EXPECT_LT(spread, 1e-6) << (crank ? "Crank-Nicolson" : "backward Euler");
    Cmd(do_delete_element, {"delete", "/stack"});
  }
}

// A stack of three shells, each with a fixbuffer and a difbuffer, radial
// diffusion of calcium (D 2e-10 m^2/s) and of the difbuffer (D 5e-11), no
// influx. Under Crank-Nicolson (method 11) the solver's course is compared
// with an independent integration of the same equations written here
// (classical Runge-Kutta with a step of dt/50): free buffer
// dF/dt = kBb (Btot - F) - kBf F C, the shell gains what its buffers
// release, and diffusion between shells s and s+1 of a quantity X moves
// D surf (X_{s+1} - X_s) / dist per unit of time, dist the half sum of the
// two thicknesses (the innermost pair: delta_0 + delta_1 / 2). Its error
// falls by about 4 when dt halves, and the amount, free plus bound calcium,
// sum vol (C + Btot - F), stays as it was to 1e-12. Under backward Euler
// the set-up refuses the buffers.
namespace {

struct BufferedStack {
  Hsolve* h = nullptr;
  std::string out;
};

BufferedStack BufferedShellStack(double dt, bool crank, const std::function<void()>& before_setup = {}) {
  Fresh(dt);
  Cmd(do_create, {"create", "neutral", "/bstack"});
  const std::string c = "/bstack/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_set, {"setfield", c, "dia", "2e-6", "len", "10e-6"});
  const char* names[] = {"a", "b", "e"};
  const char* dias[] = {"2e-6", "1.6e-6", "1.0e-6"};
  const char* thicks[] = {"0.2e-6", "0.3e-6", "0.5e-6"};
  const char* ceqs[] = {"2e-3", "0", "5e-4"};
  const char* fixtot[] = {"0.05", "0.02", "0.08"};
  for (int s = 0; s < 3; ++s) {
    const std::string p = c + "/" + names[s];
    Cmd(do_create, {"create", "difshell", p});
    Cmd(do_set, {"setfield", p, "shape_mode", "0", "len", "10e-6", "dia", dias[s], "thick", thicks[s], "D", "2e-10",
                 "val", "2", "Ceq", ceqs[s]});
    const std::string f = p + "_fix", d = p + "_dif";
    Cmd(do_create, {"create", "fixbuffer", f});
    Cmd(do_set, {"setfield", f, "Btot", fixtot[s], "kBf", "2e5", "kBb", "50"});
    Cmd(do_create, {"create", "difbuffer", d});
    Cmd(do_set, {"setfield", d, "Btot", "0.03", "kBf", "1e5", "kBb", "30", "D", "5e-11", "shape_mode", "0", "len",
                 "10e-6", "dia", dias[s], "thick", thicks[s]});
    for (const std::string& b : {f, d}) {
      Cmd(do_add_msg, {"addmsg", p, b, "CONCEN", "C"});
      Cmd(do_add_msg, {"addmsg", b, p, "BUFFER", "kBf", "kBb", "Bfree", "Bbound"});
    }
  }
  for (int s = 0; s < 2; ++s) {
    const std::string outer = c + "/" + names[s], inner = c + "/" + names[s + 1];
    Cmd(do_add_msg, {"addmsg", inner, outer, "DIFF_UP", "prev_C", "thick"});
    Cmd(do_add_msg, {"addmsg", outer, inner, "DIFF_DOWN", "prev_C", "thick"});
    Cmd(do_add_msg, {"addmsg", inner + "_dif", outer + "_dif", "BDIFF_UP", "prev_free", "thick"});
    Cmd(do_add_msg, {"addmsg", outer + "_dif", inner + "_dif", "BDIFF_DOWN", "prev_free", "thick"});
  }
  Schedule("/bstack");
  Cmd(do_create, {"create", "hsolve", "/bstack/solve"});
  if (crank) Cmd(do_set_method, {"setmethod", "/bstack/solve", "11"});
  if (before_setup) before_setup();
  BufferedStack r;
  r.out = Stdout([&] { r.h = Solver("/bstack", "compartment", 2); });
  return r;
}

// The stack's state, shell by shell from the innermost: C, F (fixbuffer),
// D (difbuffer), in mM.
struct StackModel {
  int n = 0;
  std::vector<double> vol, sup, sdown, thick, Dc, Dd, fk, fb, ft, dk, db, dtot;
  std::vector<double> Rates(const std::vector<double>& y) const {
    std::vector<double> r(y.size(), 0.0);
    for (int s = 0; s < n; ++s) {
      const double C = y[3 * s], F = y[3 * s + 1], D = y[3 * s + 2];
      const double rf = fb[s] * (ft[s] - F) - fk[s] * F * C;
      const double rd = db[s] * (dtot[s] - D) - dk[s] * D * C;
      r[3 * s] += rf + rd;
      r[3 * s + 1] += rf;
      r[3 * s + 2] += rd;
    }
    for (int s = 0; s + 1 < n; ++s) {
      // Neighbours exchange across the mean of their thicknesses, as the
      // shell and buffer elements do.
      const double dist = (thick[s] + thick[s + 1]) / 2;
      for (int q : {0, 2}) {
        const double Dx = q == 0 ? Dc[s] : Dd[s];
        const double flow = Dx * sup[s] * (y[3 * (s + 1) + q] - y[3 * s + q]) / dist;  // mM m^3/s
        r[3 * s + q] += flow / vol[s];
        r[3 * (s + 1) + q] -= flow / vol[s + 1];
      }
    }
    return r;
  }
};

}  // namespace

TEST(Concentrations, BufferedShellStackUnderCrankNicolson) {
  const double T = 0.01;  // s
  std::vector<double> err;
  for (double dt : {2e-5, 1e-5}) {
    BufferedStack st = BufferedShellStack(dt, true);
    Hsolve* h = st.h;
    ASSERT_NE(h, nullptr) << st.out;
    Cmd(do_reset, {"reset"});
    ASSERT_EQ(h->ndiffs, 1);
    ASSERT_EQ(h->nshells[0], 3);
    ASSERT_EQ(h->nshrows[0], 3);
    ASSERT_EQ(h->nshfix[0], 1);
    // The elements by shell, innermost first, as the solver orders them.
    std::vector<int> shell, fix, dif;
    for (int k = 1; k <= h->nchildren; ++k) {
      const short t = h->childtypes[k];
      if (t >= 71 && t <= 73) shell.push_back(k);
      if (t == 60) fix.push_back(k);
      if (t >= 61 && t <= 63) dif.push_back(k);
    }
    ASSERT_EQ(shell.size(), 3u);
    ASSERT_EQ(fix.size(), 3u);
    ASSERT_EQ(dif.size(), 3u);
    StackModel m;
    m.n = 3;
    std::vector<double> y;
    for (int s = 0; s < 3; ++s) {
      const difshell_type* e = static_cast<const difshell_type*>(h->children[shell[s]]);
      const fixbuffer_type* f = static_cast<const fixbuffer_type*>(h->children[fix[s]]);
      const difbuffer_type* d = static_cast<const difbuffer_type*>(h->children[dif[s]]);
      m.vol.push_back(e->vol);
      m.sup.push_back(e->surf_up);
      m.sdown.push_back(e->surf_down);
      m.thick.push_back(e->thick);
      m.Dc.push_back(e->D);
      m.Dd.push_back(d->D);
      m.fk.push_back(f->kBf);
      m.fb.push_back(f->kBb);
      m.ft.push_back(f->Btot);
      m.dk.push_back(d->kBf);
      m.db.push_back(d->kBb);
      m.dtot.push_back(d->Btot);
      y.push_back(h->conc[h->childmsg[shell[s]]]);
      y.push_back(h->conc[h->childmsg[fix[s]]]);
      y.push_back(h->conc[h->childmsg[dif[s]]]);
    }
    // The faces shared by neighbours agree, so the exchange conserves.
    for (int s = 0; s + 1 < 3; ++s) ASSERT_NEAR(m.sup[s], m.sdown[s + 1], 1e-9 * m.sup[s]);
    auto amount = [&](const std::vector<double>& v) {
      double a = 0;
      for (int s = 0; s < 3; ++s) a += m.vol[s] * (v[3 * s] + m.ft[s] - v[3 * s + 1] + m.dtot[s] - v[3 * s + 2]);
      return a;
    };
    auto solved = [&] {
      std::vector<double> v;
      for (int s = 0; s < 3; ++s) {
        v.push_back(h->conc[h->childmsg[shell[s]]]);
        v.push_back(h->conc[h->childmsg[fix[s]]]);
        v.push_back(h->conc[h->childmsg[dif[s]]]);
      }
      return v;
    };
    const double before = amount(solved());
    const int steps = static_cast<int>(std::lround(T / dt));
    Cmd(do_simulate, {"step", std::to_string(steps)});
    const std::vector<double> x = solved();
    EXPECT_NEAR(amount(x), before, 1e-12 * before);
    // The reference course.
    const double hs = dt / 50;
    for (int i = 0; i < steps * 50; ++i) {
      auto k1 = m.Rates(y);
      std::vector<double> t(y.size());
      for (size_t j = 0; j < y.size(); ++j) t[j] = y[j] + hs / 2 * k1[j];
      auto k2 = m.Rates(t);
      for (size_t j = 0; j < y.size(); ++j) t[j] = y[j] + hs / 2 * k2[j];
      auto k3 = m.Rates(t);
      for (size_t j = 0; j < y.size(); ++j) t[j] = y[j] + hs * k3[j];
      auto k4 = m.Rates(t);
      for (size_t j = 0; j < y.size(); ++j) y[j] += hs / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
    }
    double e = 0;
    for (int s = 0; s < 3; ++s) e = std::max(e, std::fabs(x[3 * s] - y[3 * s]));
    EXPECT_LT(e, 1e-8) << "dt " << dt;  // mM, against C up to 2e-3
    err.push_back(e);
    // HGET writes the solved values back into the buffers.
    Cmd(do_call_element, {"call", "/bstack/solve", "HGET", std::string("/bstack/c/a_fix")});
    const fixbuffer_type* f = static_cast<const fixbuffer_type*>(GetElement("/bstack/c/a_fix"));
    EXPECT_NEAR(f->Bfree + f->Bbound, f->Btot, 1e-12);
    Cmd(do_delete_element, {"delete", "/bstack"});
  }
  ASSERT_GT(err[1], 0.0);
  EXPECT_GT(err[0] / err[1], 3.0);
  EXPECT_LT(err[0] / err[1], 5.0);
}

TEST(Concentrations, BufferedShellStackRefusedUnderBackwardEuler) {
  BufferedStack st = BufferedShellStack(1e-5, false);
  EXPECT_EQ(st.h, nullptr);
  EXPECT_EQ(GetElement("/bstack/solve"), nullptr);
  EXPECT_NE(st.out.find("Cannot solve buffer equations with backward Euler method.  Use Crank-Nicholson for"),
            std::string::npos)
      << st.out;
  Cmd(do_delete_element, {"delete", "/bstack"});
}

// A dif2buffer in a shell system is refused at SETUP; a difbuffer whose
// total (times kBb) differs from the first shell's fails the RESET.
TEST(Concentrations, BufferedShellStackRefusals) {
  BufferedStack st = BufferedShellStack(1e-5, true, [] {
    const char* names[] = {"a", "b", "e"};
    const char* dias[] = {"2e-6", "1.6e-6", "1.0e-6"};
    const char* thicks[] = {"0.2e-6", "0.3e-6", "0.5e-6"};
    for (int s = 0; s < 3; ++s) {
      const std::string p = std::string("/bstack/c/") + names[s], b = p + "_two";
      Cmd(do_create, {"create", "dif2buffer", b});
      Cmd(do_set, {"setfield", b, "Btot", "0.01", "kBf", "1e5", "kBb", "10", "shape_mode", "0", "len", "10e-6", "dia",
                   dias[s], "thick", thicks[s]});
      Cmd(do_add_msg, {"addmsg", p, b, "CONCEN", "C"});
    }
    for (int s = 0; s < 2; ++s) {
      const std::string outer = std::string("/bstack/c/") + names[s] + "_two",
                        inner = std::string("/bstack/c/") + names[s + 1] + "_two";
      Cmd(do_add_msg, {"addmsg", inner, outer, "BDIFF_UP", "prev_free", "prev_bound", "thick"});
      Cmd(do_add_msg, {"addmsg", outer, inner, "BDIFF_DOWN", "prev_free", "prev_bound", "thick"});
    }
  });
  EXPECT_EQ(st.h, nullptr);
  EXPECT_NE(st.out.find("cannot be solved in a system of diffusion shells: use difbuffers there, or chanmode 0 or 1."),
            std::string::npos)
      << st.out;
  Cmd(do_delete_element, {"delete", "/bstack"});
  st = BufferedShellStack(1e-5, true, [] { Cmd(do_set, {"setfield", "/bstack/c/b_dif", "Btot", "0.04"}); });
  ASSERT_NE(st.h, nullptr) << st.out;
  const std::string out = Stdout([] { Cmd(do_reset, {"reset"}); });
  EXPECT_NE(out.find(" during SETUP of /bstack/solve: /bstack/c/b_dif should have same concentration as in first "
                     "shell.\n"),
            std::string::npos)
      << out;
  Cmd(do_delete_element, {"delete", "/bstack"});
}

// ---- DUPLICATE -------------------------------------------------------------------------------

// A solver duplicated onto an identical cell steps that cell exactly as the
// source steps its own; a cell of another size is refused; the duplicate
// keeps stepping when its source is deleted first.
TEST(ChanMode2, DuplicateStepsAnIdenticalCellAlike) {
  Fresh(2e-5);
  TabCable("/dupa", 20);
  TabCable("/dupb", 20);
  TabCable("/dupc", 19);
  Cmd(do_add_schedule, {"addtask", "Simulate", "/##[CLASS=hsolver]", "-action", "PROCESS"});
  Hsolve* a = Solver("/dupa", "compartment", 2);
  ASSERT_NE(a, nullptr);
  Cmd(do_call_element, {"call", "/dupa/solve", "DUPLICATE", "/dupb/solve", "/dupb/##[][TYPE=compartment]"});
  Hsolve* b = static_cast<Hsolve*>(GetElement("/dupb/solve"));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->ncompts, 20);
  EXPECT_EQ(b->readflag, 2);
  const std::string out = Stdout([] {
    Cmd(do_call_element, {"call", "/dupa/solve", "DUPLICATE", "/dupc/solve", "/dupc/##[][TYPE=compartment]"});
  });
  EXPECT_NE(out.find("cell is not identical."), std::string::npos) << out;
  Cmd(do_reset, {"reset"});
  const double* va = &a->vm[a->hnum[19]];
  const double* vb = &b->vm[b->hnum[19]];
  double top = -1;
  for (int s = 0; s < 1500; ++s) {
    Cmd(do_simulate, {"step", "1"});
    ASSERT_EQ(*va, *vb) << "step " << s;
    top = std::max(top, *vb);
  }
  EXPECT_GT(top, 0.0);  // the cable spiked
  Cmd(do_delete_element, {"delete", "/dupa"});
  Cmd(do_simulate, {"step", "200"});
  EXPECT_EQ(b->readflag, 0);  // it took over what it shared
  EXPECT_TRUE(std::isfinite(b->vm[0]));
  Cmd(do_delete_element, {"delete", "/dupb"});
  Cmd(do_delete_element, {"delete", "/dupc"});
}

}  // namespace

// Two taupumps, each on a shell of its own, in chanmode 4, the one with a
// constant time constant listed first: HGET gives each its own kP. The constant pump has
// kP = 1/T_C = 100 /s; the voltage-dependent one, at the held Vm of -70 mV,
// kP = 1/(T_A e^((Vm - T_V)/T_B) + T_C) = 1/(0.02 e^-7 + 0.001) /s.
TEST(ChanMode4, EachTaupumpReportsItsOwnRate) {
  Fresh(1e-4);
  Cmd(do_create, {"create", "neutral", "/pumps"});
  const std::string c = "/pumps/c";
  Compartment(c, "compartment", Params{1e8, 1e-10, 1e7, -0.07, -0.07});
  Cmd(do_set, {"setfield", c, "dia", "2e-6", "len", "10e-6"});
  for (const char* s : {"/s1", "/s2"}) {
    Cmd(do_create, {"create", "difshell", c + s});
    Cmd(do_set, {"setfield", c + s, "shape_mode", "0", "len", "10e-6", "dia", "2e-6", "thick", "0.2e-6", "D", "0",
                 "val", "2", "Ceq", "1e-4"});
  }
  Cmd(do_create, {"create", "taupump", c + "/fixed"});
  Cmd(do_set, {"setfield", c + "/fixed", "T_A", "0", "T_B", "0", "T_V", "0", "T_C", "0.01", "Ceq", "1e-4"});
  Cmd(do_create, {"create", "taupump", c + "/vdep"});
  Cmd(do_set, {"setfield", c + "/vdep", "T_A", "0.02", "T_B", "0.01", "T_V", "0", "T_C", "0.001", "Ceq", "1e-4"});
  Cmd(do_add_msg, {"addmsg", c + "/fixed", c + "/s1", "TAUPUMP", "kP", "Ceq"});
  Cmd(do_add_msg, {"addmsg", c + "/vdep", c + "/s2", "TAUPUMP", "kP", "Ceq"});
  for (const char* p : {"/fixed", "/vdep"}) Cmd(do_add_msg, {"addmsg", c, c + p, "VOLTAGE", "Vm"});
  Schedule("/pumps");
  Cmd(do_create, {"create", "hsolve", "/pumps/solve"});
  Hsolve* h = Solver("/pumps", "compartment", 4);
  ASSERT_NE(h, nullptr);
  Cmd(do_reset, {"reset"});
  Cmd(do_simulate, {"step", "3"});
  for (const char* p : {"/fixed", "/vdep"}) Cmd(do_call_element, {"call", "/pumps/solve", "HGET", c + p});
  const double vdep = 1.0 / (0.02 * std::exp(-7.0) + 0.001);
  ASSERT_NE(h->givals, nullptr);
  EXPECT_NEAR(static_cast<taupump_type*>(GetElement((c + "/fixed").c_str()))->kP, 100.0, 1e-6 * 100.0);
  EXPECT_NEAR(static_cast<taupump_type*>(GetElement((c + "/vdep").c_str()))->kP, vdep, 1e-6 * vdep);
  Cmd(do_delete_element, {"delete", "/pumps"});
}
