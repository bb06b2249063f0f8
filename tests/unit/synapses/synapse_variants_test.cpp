// The facilitating and Hebbian synaptic channels and the three synapse
// models. Expected values are worked by hand from their rules (noted per
// case): facilitation factors of successive spikes, the presynaptic trace's
// peak, one step of the weight rule, the models' one-step relaxations, and
// SAVE2/RESTORE2 round trips.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

constexpr double kDt = 1e-4;  // s
int counter = 0;

Element* Make(const char* object) {
  EnsureLibrariesLoaded();
  SetClock(0, kDt);
  ResetErrors();
  std::string name = std::string("v") + std::to_string(counter++);
  return Create(object, name.c_str(), RootElement(), nullptr, 0);
}

int Act(Element* e, int type, const char* name, void* data = nullptr) {
  Action a{const_cast<char*>(name), type, data, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

int Spike(Element* chan, Msg* m) {
  double when = simulation_time;
  Action a{const_cast<char*>("EVENT"), EVENT, m, 0, reinterpret_cast<char**>(&when), nullptr};
  return CallActionFunc(chan, &a);
}

// A constant source: a spikegen's thresh field, read by a message slot.
Msg* Constant(Element* dst, int type, float value) {
  Element* src = Make("spikegen");
  static_cast<Spikegen_type*>(src)->thresh = value;
  Slot slot{&static_cast<Spikegen_type*>(src)->thresh, FloatMessageData};
  return AddMsg(src, dst, type, 1, &slot);
}

}  // namespace

TEST(FacSynchan, FactorsOfSuccessiveSpikes) {
  // The n-th spike acts with weight (1 + fac)/(1 + depr) from the values
  // before it: fac = 0.5 (n - 1) gives 1, 1.5, 2, 2.5, capped at 2 by
  // max_fac; depr = n - 1 gives 1/n; with fac_tau the increment of 1 left by
  // a spike decays to exp(-interval/fac_tau) by the next one (here 10 steps
  // of 0.1 ms against 2 ms: 1 + e^-0.5).
  struct Case {
    float fac_per_spike, fac_tau, depr_per_spike, max_fac;
    int interval;  // steps between spikes
    double factors[4];
  } cases[] = {
      {0.5f, 0.0f, 0.0f, -1.0f, 3, {1.0, 1.5, 2.0, 2.5}},
      {0.5f, 0.0f, 0.0f, 2.0f, 3, {1.0, 1.5, 2.0, 2.0}},
      {0.0f, 0.0f, 1.0f, -1.0f, 3, {1.0, 0.5, 1.0 / 3, 0.25}},
      {1.0f, 2e-3f, 0.0f, -1.0f, 10, {1.0, 1.0 + std::exp(-0.5), 0, 0}},
      {0.5f, 0.0f, 0.0f, 0.0f, 3, {0.0, 0.0, 0.0, 0.0}},
  };
  for (const Case& k : cases) {
    auto* c = static_cast<fac_synchan_type*>(Make("facsynchan"));
    c->tau1 = c->tau2 = 1e-3f;
    c->gmax = 1e-9f;
    c->fac_per_spike = k.fac_per_spike;
    c->fac_tau = k.fac_tau;
    c->depr_per_spike = k.depr_per_spike;
    c->max_fac = k.max_fac;
    Element* g = Make("spikegen");
    Msg* m = AddMsg(g, c, SPIKE, 0, nullptr);
    c->synapse[0].weight = 2.0f;
    ASSERT_EQ(Act(c, RESET, "RESET"), 1);
    int spikes = k.fac_tau > 0.0f ? 2 : 4;
    for (int n = 0; n < spikes; ++n) {
      Spike(c, m);
      Act(c, PROCESS, "PROCESS");
      EXPECT_NEAR(c->activation * kDt, 2.0 * k.factors[n], 1e-5) << "spike " << n + 1;
      for (int s = 1; s < k.interval; ++s) Act(c, PROCESS, "PROCESS");
    }
  }
}

TEST(FacSynchan, SaveRecordIsCountedWhole) {
  auto* c = static_cast<fac_synchan_type*>(Make("facsynchan"));
  c->tau1 = c->tau2 = 1e-3f;
  Element* g = Make("spikegen");
  Msg* m = AddMsg(g, c, SPIKE, 0, nullptr);
  AddMsg(g, c, SPIKE, 0, nullptr);
  Act(c, RESET, "RESET");
  c->synapse[0].delay = static_cast<float>(4 * kDt);
  Spike(c, m);
  c->synapse[0].fac = 0.25f;
  c->synapse[1].depr = 0.75f;
  c->Gk = 3e-9;
  FILE* f = std::tmpfile();
  Act(c, SAVE2, "SAVE2", f);
  // A spikegen record behind it, to see that a skipped record keeps the
  // reader in step.
  auto* s = static_cast<Spikegen_type*>(g);
  s->lastevent = -0.5f;
  simulation_time = 0.0;
  Act(s, SAVE2, "SAVE2", f);
  std::rewind(f);
  int32_t n = 0;
  ASSERT_EQ(std::fread(&n, sizeof n, 1, f), 1u);
  // Gk X Y, the queue (1 + 2 x 1), then 2.5 and fac, depr of two synapses.
  EXPECT_EQ(n, 3 + 3 + 1 + 4);
  std::rewind(f);
  auto* other = static_cast<fac_synchan_type*>(Make("facsynchan"));
  AddMsg(g, other, SPIKE, 0, nullptr);
  AddMsg(g, other, SPIKE, 0, nullptr);
  EXPECT_EQ(Act(other, RESTORE2, "RESTORE2", f), 0);
  EXPECT_FLOAT_EQ(other->synapse[0].fac, 0.25f);
  EXPECT_FLOAT_EQ(other->synapse[1].depr, 0.75f);
  EXPECT_DOUBLE_EQ(other->Gk, 3e-9);
  EXPECT_EQ(other->pending_events, 1);
  // A channel with another synapse count refuses the block and hands back
  // the doubles it left, so the next record is read where it begins.
  std::rewind(f);
  auto* three = static_cast<fac_synchan_type*>(Make("facsynchan"));
  for (int i = 0; i < 3; ++i) AddMsg(g, three, SPIKE, 0, nullptr);
  int left = Act(three, RESTORE2, "RESTORE2", f);
  ASSERT_GT(left, 0);
  std::fseek(f, 8L * left, SEEK_CUR);
  auto* s2 = static_cast<Spikegen_type*>(Make("spikegen"));
  EXPECT_EQ(Act(s2, RESTORE2, "RESTORE2", f), 0);
  EXPECT_FLOAT_EQ(s2->lastevent, -0.5f);
  std::fclose(f);
}

TEST(HebbSynchan, PresynapticTracePeaksAtOne) {
  // One spike: the trace is (e^-t/t1 - e^-t/t2)/(e^-tp/t1 - e^-tp/t2),
  // peaking at 1 at tp = t1 t2 ln(t1/t2)/(t1 - t2) = 25.58 ms for 10 and
  // 100 ms; alpha-shaped, peaking at tau, for equal time constants.
  struct Case {
    float t1, t2;
  } cases[] = {{0.010f, 0.100f}, {0.020f, 0.020f}};
  for (const Case& k : cases) {
    auto* h = static_cast<HebbSynchan_type*>(Make("hebbsynchan"));
    h->tau1 = h->tau2 = 1e-3f;
    h->pre_tau1 = k.t1;
    h->pre_tau2 = k.t2;
    h->change_weights = 0;
    Element* g = Make("spikegen");
    Msg* m = AddMsg(g, h, SPIKE, 0, nullptr);
    Act(h, RESET, "RESET");
    Spike(h, m);
    double peak = 0.0;
    int at = 0;
    for (int s = 0; s < 2000; ++s) {
      Act(h, INIT, "INIT");
      Act(h, PROCESS, "PROCESS");
      if (h->synapse[0].pre_activity > peak) {
        peak = h->synapse[0].pre_activity;
        at = s;
      }
    }
    double tp = k.t1 == k.t2 ? k.t1 : k.t1 * k.t2 * std::log(k.t1 / k.t2) / (k.t1 - k.t2);
    EXPECT_NEAR(peak, 1.0, 1e-4);
    // The spike enters X at the delivery step and Y one step later.
    EXPECT_NEAR(at * kDt, tp, 1.5 * kDt);
    EXPECT_FLOAT_EQ(h->synapse[0].weight, 1.0f);  // learning off
  }
}

TEST(HebbSynchan, OneStepOfTheWeightRule) {
  // With no spikes the trace stays 0, so thresholds of -1 make the
  // presynaptic excess p = 1; post_tau 0 makes avg_Vm the membrane
  // potential, and q = (Vm - (-0.065))/0.002. With rate 1e4 and dt 1e-4,
  // delta = p q, cut to a tenth of the range (10) when larger, then scaled
  // by sqrt(1 - f) rising or sqrt(f) falling, f = (w - 0)/100.
  struct Case {
    float vm, weight, modulation;
    double expected;
  } cases[] = {
      {-0.055f, 50.0f, 1.0f, 50.0 + 5.0 * std::sqrt(0.5)},
      {-0.075f, 50.0f, 1.0f, 50.0 - 5.0 * std::sqrt(0.5)},
      {-0.015f, 36.0f, 1.0f, 36.0 + 10.0 * std::sqrt(0.64)},  // q = 25, cut to 10
      {-0.055f, 100.0f, 1.0f, 100.0},                          // at the bound: s = 0
      {-0.055f, 50.0f, 0.0f, 50.0},                            // WEIGHT_CHANGE_MOD 0
      {-0.065f, 50.0f, 1.0f, 50.0},                            // q = 0
  };
  for (const Case& k : cases) {
    auto* h = static_cast<HebbSynchan_type*>(Make("hebbsynchan"));
    h->tau1 = h->tau2 = 1e-3f;
    h->pre_thresh_lo = h->pre_thresh_hi = -1.0f;
    h->post_tau = 0.0f;
    h->weight_change_rate = 1e4f;
    Element* g = Make("spikegen");
    AddMsg(g, h, SPIKE, 0, nullptr);
    Constant(h, SYNCHAN_VOLTAGE, k.vm);
    Constant(h, 4, k.modulation);
    h->synapse[0].weight = k.weight;
    Act(h, RESET, "RESET");
    Act(h, PROCESS, "PROCESS");
    EXPECT_FLOAT_EQ(h->avg_Vm, k.vm);
    EXPECT_NEAR(h->synapse[0].weight, k.expected, 1e-4) << k.vm << " " << k.weight;
  }
}

TEST(HebbSynchan, SaveRoundTrip) {
  auto* h = static_cast<HebbSynchan_type*>(Make("hebbsynchan"));
  h->tau1 = h->tau2 = 1e-3f;
  Element* g = Make("spikegen");
  Msg* m = AddMsg(g, h, SPIKE, 0, nullptr);
  AddMsg(g, h, SPIKE, 0, nullptr);
  Act(h, RESET, "RESET");
  h->synapse[1].delay = static_cast<float>(3 * kDt);
  Spike(h, m);
  h->synapse[1].weight = 7.5f;
  h->synapse[0].Y = 0.125;
  h->avg_Vm = -0.06f;
  FILE* f = std::tmpfile();
  Act(h, SAVE2, "SAVE2", f);
  std::rewind(f);
  auto* o = static_cast<HebbSynchan_type*>(Make("hebbsynchan"));
  AddMsg(g, o, SPIKE, 0, nullptr);
  AddMsg(g, o, SPIKE, 0, nullptr);
  EXPECT_EQ(Act(o, RESTORE2, "RESTORE2", f), 0);
  EXPECT_FLOAT_EQ(o->synapse[1].weight, 7.5f);
  EXPECT_DOUBLE_EQ(o->synapse[0].Y, 0.125);
  EXPECT_FLOAT_EQ(o->avg_Vm, -0.06f);
  EXPECT_EQ(o->pending_events, 1);
  // Another synapse count: refused after the four element values.
  std::rewind(f);
  auto* one = static_cast<HebbSynchan_type*>(Make("hebbsynchan"));
  AddMsg(g, one, SPIKE, 0, nullptr);
  // 5 + 4 x 2 + 1 + 2 = 16 doubles; 4 taken, then the count: 11 left.
  EXPECT_EQ(Act(one, RESTORE2, "RESTORE2", f), 11);
  EXPECT_FLOAT_EQ(one->avg_Vm, -0.06f);
  std::fclose(f);
}

TEST(SynapseModels, OneStepRelaxationsAndLimits) {
  // SynS: Vm 0 (no message), A 0, B 1, C 0: ModInf = 1/2; with E = dt one
  // step covers 1 - 1/e of the distance from 0.
  auto* s = static_cast<SynS_type*>(Make("SynS_object"));
  s->B = 1.0;
  s->E = kDt;
  Act(s, RESET, "RESET");
  Act(s, PROCESS, "PROCESS");
  EXPECT_NEAR(s->m_SynS, 0.5 * (1.0 - std::exp(-1.0)), 1e-12);

  // SynE: filters much faster than the step pass the potentials through;
  // Ik = (pre - post) Gbar, rectify 1 passing only positive currents, -1
  // only negative ones, other values all.
  struct Case {
    float pre, post;
    double rectify, expected;
  } cases[] = {{0.01f, 0.0f, 1, 2e-11},  {0.0f, 0.01f, 1, 0},      {0.0f, 0.01f, -1, -2e-11},
               {0.01f, 0.0f, -1, 0},     {0.0f, 0.01f, 0.5, -2e-11}, {0.01f, 0.0f, 0, 2e-11}};
  for (const Case& k : cases) {
    auto* e = static_cast<SynE_type*>(Make("SynE_object"));
    e->TauPre = e->TauPost = 1e-30;
    e->Gbar = 2e-9;
    e->rectify = k.rectify;
    Constant(e, 0, k.pre);
    Constant(e, 1, k.post);
    Act(e, RESET, "RESET");
    EXPECT_DOUBLE_EQ(e->Gk, 2e-9);
    Act(e, PROCESS, "PROCESS");
    EXPECT_NEAR(e->Ik, k.expected, 1e-17) << k.rectify;  // 0.01 in single precision
  }

  // SynG: with C = 0 any P > 0 releases fully (Gk = Gbar); with no calcium
  // and B = 10/s, P decays by e^(-B dt); with B = 0 it grows by drive dt
  // (the limit of the exact step), and with P = C = 0 nothing is released.
  auto* g = static_cast<SynG_type*>(Make("SynG_object"));
  g->Gbar = 1e-9;
  g->POWER = 3;
  g->B = 10;
  g->A5 = 1;
  Act(g, RESET, "RESET");
  g->P = 0.5;
  Act(g, PROCESS, "PROCESS");
  EXPECT_NEAR(g->P, 0.5 * std::exp(-10 * kDt), 1e-12);
  EXPECT_DOUBLE_EQ(g->Gk, 1e-9);
  g->B = 0;
  g->P = 0;
  Constant(g, 1, 2.0f);  // CaF of 2 over a shunt A of 0
  Act(g, PROCESS, "PROCESS");
  EXPECT_NEAR(g->P, 2.0 * kDt, 1e-12);
  EXPECT_FALSE(std::isnan(g->Gk));
  auto* z = static_cast<SynG_type*>(Make("SynG_object"));
  z->Gbar = 1e-9;
  z->POWER = 3;
  z->A5 = 1;
  Act(z, PROCESS, "PROCESS");
  EXPECT_DOUBLE_EQ(z->Gk, 0.0);

  // SAVE2/RESTORE2 of each: the state comes back (m_SynS through single
  // precision).
  FILE* f = std::tmpfile();
  s->m_SynS = 0.1;
  g->A = 0.25;
  g->P = 0.75;
  auto* e = static_cast<SynE_type*>(Make("SynE_object"));
  e->Vpre = -0.06;
  e->Vpost = -0.07;
  Act(s, SAVE2, "SAVE2", f);
  Act(g, SAVE2, "SAVE2", f);
  Act(e, SAVE2, "SAVE2", f);
  std::rewind(f);
  s->m_SynS = g->A = g->P = e->Vpre = e->Vpost = 0;
  EXPECT_EQ(Act(s, RESTORE2, "RESTORE2", f), 0);
  EXPECT_EQ(Act(g, RESTORE2, "RESTORE2", f), 0);
  EXPECT_EQ(Act(e, RESTORE2, "RESTORE2", f), 0);
  EXPECT_DOUBLE_EQ(s->m_SynS, static_cast<double>(0.1f));
  EXPECT_DOUBLE_EQ(g->A, 0.25);
  EXPECT_DOUBLE_EQ(g->P, 0.75);
  EXPECT_DOUBLE_EQ(e->Vpre, -0.06);
  EXPECT_DOUBLE_EQ(e->Vpost, -0.07);
  std::fclose(f);
}
