// The afferent-fibre rules AfferentDelay, AfferentWeight and ExponentialSum,
// which no command reaches. Expected values come from their formulas worked
// by hand for channels at chosen positions: with the fibre at 45 degrees
// (tangent 1) a channel at (3, 1) has m = min(3, 1) = 1, so its main-axis
// run is 2 and its collateral sqrt(1 + 1); one at (1, 4) has m = 1, run 0,
// collateral sqrt(17). At 90 degrees m is (nearly) 0: run x, collateral |y|.
// Refusals are checked by their texts, and ranges that no draw can meet end
// with a report instead of drawing forever.
#include <gtest/gtest.h>
#include "tests/unit/library_loaded.h"

#include <cmath>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/msg.h"
#include "kernel/random.h"
#include "kernel/schedule.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "synapses/newconn/newconn.h"
#include "synapses/newconn/newconn_struct.h"

namespace {

int counter = 0;

Element* Make(const char* object, float x, float y) {
  EnsureLibrariesLoaded();
  ResetErrors();
  std::string name = std::string("a") + std::to_string(counter++);
  Element* e = Create(object, name.c_str(), RootElement(), nullptr, 0);
  e->x = x;
  e->y = y;
  return e;
}

// Runs an operation on words; its result and what it printed (on either
// stream).
template <typename R>
R Invoke(R (*op)(int, char**), std::vector<std::string> words, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  R r = op(static_cast<int>(words.size()), argv.data());
  std::string text = testing::internal::GetCapturedStdout();
  text += testing::internal::GetCapturedStderr();
  if (out) *out = text;
  return r;
}

struct Net {
  Element* src;
  Synchan_type* near;       // at (3, 1)
  HebbSynchan_type* far;    // at (1, 4): longer records
};

Net MakeNet() {
  Net n;
  n.src = Make("spikegen", 0, 0);
  n.near = static_cast<Synchan_type*>(Make("synchan", 3, 1));
  n.far = static_cast<HebbSynchan_type*>(Make("hebbsynchan", 1, 4));
  Element* other = Make("spikegen", 5, 5);
  AddMsg(other, n.far, SPIKE, 0, nullptr);  // record 0 of far: not the source's
  AddMsg(n.src, n.near, SPIKE, 0, nullptr);
  AddMsg(n.src, n.far, SPIKE, 0, nullptr);  // record 1 of far
  return n;
}

std::string Path(Element* e) { return Pathname(e); }

float Delay(Synchan_type* c, int i) { return GetSynapseAddress(c, i)->delay; }
float Weight(Synchan_type* c, int i) { return GetSynapseAddress(c, i)->weight; }
Synchan_type* AsSynchan(HebbSynchan_type* h) { return reinterpret_cast<Synchan_type*>(h); }

}  // namespace

TEST(Afferent, DelaysAlongTheFibre) {
  Net n = MakeNet();
  // vx 2, vy 0.5 at 45 degrees: 2/2 + sqrt(2)/0.5 and 0/2 + sqrt(17)/0.5.
  EXPECT_EQ(Invoke(AfferentDelay, {"afferentdelay", Path(n.src), "45", "-vx", "2", "-vy", "0.5"}), 1);
  EXPECT_NEAR(Delay(n.near, 0), 1.0 + std::sqrt(2.0) / 0.5, 1e-5);
  EXPECT_NEAR(Delay(AsSynchan(n.far), 1), std::sqrt(17.0) / 0.5, 1e-5);
  EXPECT_EQ(Delay(AsSynchan(n.far), 0), 0.0f);  // fed by another source
  // At 90 degrees: x/vx + |y|/vy = 3/2 + 1/0.5 and 1/2 + 4/0.5.
  EXPECT_EQ(Invoke(AfferentDelay, {"afferentdelay", Path(n.src), "90", "-vy", "0.5", "-vx", "2"}), 1);
  EXPECT_NEAR(Delay(n.near, 0), 3.5, 1e-5);
  EXPECT_NEAR(Delay(AsSynchan(n.far), 1), 8.5, 1e-5);
}

TEST(Afferent, RandomVelocitiesStayInTheirRanges) {
  Net n = MakeNet();
  Q_SEEDRNG(5);
  // At 90 degrees the near channel's delay is 3/vx + 1/vy; vx uniform in
  // [1, 2], vy Gaussian cut to [0.8, 1.25].
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(Invoke(AfferentDelay, {"afferentdelay", Path(n.src), "90", "-uniformvx", "1", "2", "-gaussianvy", "1",
                                  "0.5", "0.8", "1.25"}),
              1);
    float d = Delay(n.near, 0);
    ASSERT_GE(d, 3.0f / 2 + 1.0f / 1.25f - 1e-5f);
    ASSERT_LE(d, 3.0f / 1 + 1.0f / 0.8f + 1e-5f);
  }
}

TEST(Afferent, RefusedSpecifications) {
  Net n = MakeNet();
  const std::string p = Path(n.src);
  struct Case {
    std::vector<std::string> words;
    const char* text;
  } cases[] = {
      {{"ad", p}, "usage: ad path angle [-vx vx][-uniformvx low high][-gaussianvx mean sd low high]\n"
                  "[-vy vy][-uniformvy low high][-gaussianvy mean sd low high]"},
      {{"ad", p, "0", "-vx"}, "usage: ad path angle"},  // its number is missing
      {{"ad", p, "0", "-vx", "0", "-vy", "1"}, "illegal velocity vx = 0.000000e+00"},
      {{"ad", p, "0", "-vx", "1", "-vy", "-2"}, "illegal velocity vy = -2.000000e+00"},
      {{"ad", p, "0", "-uniformvx", "0", "2", "-vy", "1"}, "illegal velocity range = 0.000000e+00 to 2.000000e+00"},
      // A Gaussian range upside down holds nothing: refused before drawing.
      {{"ad", p, "0", "-gaussianvx", "1", "1", "3", "2", "-vy", "1"},
       "illegal velocity range = 3.000000e+00 to 2.000000e+00"},
      {{"ad", p, "0", "-v", "1", "-vy", "1"}, "ad : invalid option '-v'"},
      {{"ad", p, "0", "-vx", "1"}, "incomplete specification of afferent velocity parameters"},
      // A range far out in the tail: the draws are bounded.
      {{"ad", p, "0", "-gaussianvx", "100", "0.1", "1", "2", "-vy", "1"}, "no velocity drawn within"},
  };
  GetSynapseAddress(n.near, 0)->delay = 0.25f;
  for (const Case& c : cases) {
    std::string out;
    ResetErrors();
    EXPECT_EQ(Invoke(AfferentDelay, c.words, &out), 0) << c.text;
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    EXPECT_EQ(ErrorCount(), 1) << c.text;
    EXPECT_EQ(Delay(n.near, 0), 0.25f) << c.text;
  }
  std::string out;
  EXPECT_EQ(Invoke(AfferentWeight, {"aw", p, "45", "1", "2"}, &out), 0);
  EXPECT_NE(out.find("usage: aw path angle scale mainrate collrate [minval]"), std::string::npos) << out;
  EXPECT_EQ(Weight(n.near, 0), 1.0f);
}

TEST(Afferent, WeightsAlongTheFibre) {
  Net n = MakeNet();
  // minval + (scale - minval) e^(mainrate run) e^(collrate collateral),
  // scale 10, mainrate -1, collrate -0.5, minval 2.
  EXPECT_EQ(Invoke(AfferentWeight, {"aw", Path(n.src), "45", "10", "-1", "-0.5", "2"}), 1);
  EXPECT_NEAR(Weight(n.near, 0), 2 + 8 * std::exp(-2.0) * std::exp(-0.5 * std::sqrt(2.0)), 1e-5);
  EXPECT_NEAR(Weight(AsSynchan(n.far), 1), 2 + 8 * std::exp(-0.5 * std::sqrt(17.0)), 1e-5);
  EXPECT_EQ(Weight(AsSynchan(n.far), 0), 1.0f);
  // Without minval it is 0: scale e^-3 e^-0.5 at 90 degrees for the near one.
  EXPECT_EQ(Invoke(AfferentWeight, {"aw", Path(n.src), "90", "10", "-1", "-0.5"}), 1);
  EXPECT_NEAR(Weight(n.near, 0), 10 * std::exp(-3.0) * std::exp(-0.5), 1e-5);
}

TEST(Afferent, ExponentialSumOverAPath) {
  EnsureLibrariesLoaded();
  Element* group = Create("neutral", "group", RootElement(), nullptr, 0);
  Element* a = Create("neutral", "e", group, nullptr, 0);
  Element* b = Create("neutral", "e", group, nullptr, 1);
  b->x = 3;
  b->y = 4;
  a->z = 7;  // the plane only
  // (e^0 (5 - 1) + 1) + (e^-5 (5 - 1) + 1) from (0, 0) at rate -1.
  EXPECT_NEAR(Invoke(ExponentialSum, {"es", "/group/e[]", "-1", "5", "1", "0", "0"}), 6 + 4 * std::exp(-5.0), 1e-5);
  // From (3, 0): distances 3 and 4.
  EXPECT_NEAR(Invoke(ExponentialSum, {"es", "/group/e[]", "-1", "5", "1", "3", "0"}),
              2 + 4 * (std::exp(-3.0) + std::exp(-4.0)), 1e-5);
  std::string out;
  EXPECT_EQ(Invoke(ExponentialSum, {"es", "/group/e[]", "-1"}, &out), 0.0f);
  EXPECT_NE(out.find("usage: es path rate maxvalue minvalue x y"), std::string::npos) << out;
}
