// The event ring: growth, wrap, ordering and the dt/10 same-event tolerance.
// Expected indexes follow from the ring's layout: slot `start` is an empty
// marker, events lie at start+1 .. end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/event.h"
#include "kernel/schedule.h"
#include "shell/errors.h"

namespace {

struct Ring {
  Buffer b{};
  Ring() { BufferCreate(&b); }
  ~Ring() { FreeBufferEvents(&b); }
  std::vector<float> Times() const {
    std::vector<float> t;
    for (int i = b.start; i != b.end;) {
      i = (i + 1) % b.size;
      t.push_back(b.event[i].time);
    }
    return t;
  }
};

class EventBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrors();
    clock_value[0] = 1.0;
    simulation_time = 0.0;
  }
  void TearDown() override {
    clock_value[0] = 1.0;
    simulation_time = 0.0;
  }
  static void At(double t) { simulation_time = t; }
};

TEST_F(EventBuffer, TwoSlotHistoryRing) {
  Ring r;
  ExpandBuffer(&r.b, 2);
  At(0.0);
  ASSERT_EQ(PutEvent(&r.b, BUFFER_WRAP, 10.0), 1);
  EXPECT_EQ(r.b.start, 0);
  EXPECT_EQ(r.b.end, 1);
  EXPECT_EQ(PreviousEvent(&r.b, 0)->magnitude, 10.0);
  EXPECT_EQ(PreviousEvent(&r.b, 1), nullptr);
  // One step later the ring is full and the old event, older than dt/10, goes.
  At(1.0);
  ASSERT_EQ(PutEvent(&r.b, BUFFER_WRAP, 20.0), 1);
  EXPECT_EQ(r.b.end, 0);
  EXPECT_EQ(r.b.size, 2);
  EXPECT_EQ(PreviousEvent(&r.b, 0)->magnitude, 20.0);
  EXPECT_EQ(PreviousEvent(&r.b, 1), nullptr);
}

TEST_F(EventBuffer, SameStepOverwrites) {
  Ring r;
  At(2.0);
  PutEvent(&r.b, BUFFER_WRAP, 1.0);
  At(2.05);  // within dt/10 = 0.1
  PutEvent(&r.b, BUFFER_WRAP, 2.0);
  ASSERT_EQ(r.Times().size(), 1u);
  EXPECT_EQ(PreviousEvent(&r.b, 0)->magnitude, 2.0);
}

TEST_F(EventBuffer, EarlierThanCurrentIsRefused) {
  Ring r;
  At(5.0);
  PutEvent(&r.b, BUFFER_EXPAND, 1.0);
  At(3.0);
  EXPECT_EQ(PutEvent(&r.b, BUFFER_EXPAND, 2.0), 0);
  EXPECT_EQ(r.Times().size(), 1u);
}

TEST_F(EventBuffer, InsertKeepsTimeOrderAndReplacesEqualTimes) {
  Ring r;
  for (float t : {5.0f, 1.0f, 3.0f}) {
    Event e{t, t * 10.0};
    EXPECT_EQ(InsertEvent(&r.b, &e, BUFFER_EXPAND), 1);
  }
  EXPECT_EQ(r.b.size, 10);
  EXPECT_EQ(r.Times(), (std::vector<float>{1.0f, 3.0f, 5.0f}));
  Event again{3.0f, 99.0};
  InsertEvent(&r.b, &again, BUFFER_EXPAND);
  EXPECT_EQ(r.Times(), (std::vector<float>{1.0f, 3.0f, 5.0f}));
  EXPECT_EQ(r.b.event[(r.b.start + 2) % r.b.size].magnitude, 99.0);
}

TEST_F(EventBuffer, InsertBeforeCurrentKeepsCurrentOnItsEvent) {
  Ring r;
  At(1.0);
  PutEvent(&r.b, BUFFER_EXPAND, 1.0);
  At(2.0);
  PutEvent(&r.b, BUFFER_EXPAND, 2.0);
  Event mid{1.5f, 1.5};
  clock_value[0] = 0.1;  // tolerance 0.01, so 1.5 is distinct from both
  InsertEvent(&r.b, &mid, BUFFER_EXPAND);
  EXPECT_EQ(r.b.event[r.b.current].time, 2.0f);
  At(3.0);
  PutEvent(&r.b, BUFFER_EXPAND, 3.0);
  EXPECT_EQ(r.Times(), (std::vector<float>{1.0f, 1.5f, 2.0f, 3.0f}));
  EXPECT_EQ(r.b.event[r.b.current].time, 3.0f);
}

TEST_F(EventBuffer, FullWrapRingGrowsOrDropsByAge) {
  struct {
    float tmin;
    int size_after;
    size_t kept;
    float oldest;
  } cases[] = {
      // Events younger than tmin = 20 may not be overwritten: grow by 10, keep all 10.
      {20.0f, 20, 10, 0.0f},
      // tmin 0: a ring of 10 slots keeps the newest 9.
      {0.0f, 10, 9, 1.0f},
  };
  for (const auto& c : cases) {
    Ring r;
    AddEventBuffer(&r.b, 10);
    r.b.tmin = c.tmin;
    for (int step = 0; step < 10; ++step) {
      At(step);
      ASSERT_EQ(PutEvent(&r.b, BUFFER_WRAP, step), 1);
    }
    EXPECT_EQ(r.b.size, c.size_after) << "tmin " << c.tmin;
    auto times = r.Times();
    ASSERT_EQ(times.size(), c.kept) << "tmin " << c.tmin;
    EXPECT_EQ(times.front(), c.oldest);
    EXPECT_EQ(times.back(), 9.0f);
  }
}

TEST_F(EventBuffer, ExpandKeepsRingOrderAcrossTheWrap) {
  Ring r;
  AddEventBuffer(&r.b, 4);
  for (int step = 0; step < 6; ++step) {  // wraps twice: events 3, 4, 5 remain
    At(step);
    PutEvent(&r.b, BUFFER_WRAP, step);
  }
  ASSERT_EQ(r.Times(), (std::vector<float>{3.0f, 4.0f, 5.0f}));
  ASSERT_EQ(ExpandBuffer(&r.b, 3), 1);
  EXPECT_EQ(r.b.start, 0);
  EXPECT_EQ(r.b.end, 3);
  EXPECT_EQ(r.b.size, 7);
  EXPECT_EQ(r.b.event[r.b.current].time, 5.0f);
  EXPECT_EQ(r.Times(), (std::vector<float>{3.0f, 4.0f, 5.0f}));
}

TEST_F(EventBuffer, Lookups) {
  Ring r;
  for (int step = 1; step <= 4; ++step) {
    At(step);
    PutEvent(&r.b, BUFFER_EXPAND, step * 2.0);
  }
  EXPECT_EQ(FindEvent(&r.b, 2.0)->magnitude, 4.0);
  EXPECT_EQ(FindEvent(&r.b, 2.5), nullptr);
  EXPECT_EQ(FindEvent(nullptr, 2.0), nullptr);
  EXPECT_EQ(PreviousEvent(&r.b, 3)->magnitude, 2.0);
  EXPECT_EQ(PreviousEvent(&r.b, 4), nullptr);

  float times[8];
  EXPECT_EQ(GetEventList(&r.b, times, 1, 4.0, 10.0), 0);  // max 1 stores nothing
  // Window [4 - 1.5 - tol, 4 + tol] holds the events at 3 and 4, newest first.
  ASSERT_EQ(GetEventList(&r.b, times, 8, 4.0, 1.5), 2);
  EXPECT_EQ(times[0], 4.0f);
  EXPECT_EQ(times[1], 3.0f);

  // A rewound buffer has no current event to look back from.
  ResetBuffer(&r.b);
  EXPECT_EQ(PreviousEvent(&r.b, 0), nullptr);
}

TEST_F(EventBuffer, AppendRefusesEarlierEvents) {
  Ring r;
  Event a{2.0f, 1.0}, b{1.0f, 2.0}, c{3.0f, 3.0};
  EXPECT_EQ(AppendEvent(&r.b, &a, BUFFER_WRAP), 0);  // zero-sized in WRAP mode
  EXPECT_EQ(AppendEvent(&r.b, &a, BUFFER_EXPAND), 1);
  EXPECT_EQ(AppendEvent(&r.b, &b, BUFFER_EXPAND), 0);
  EXPECT_EQ(AppendEvent(&r.b, &c, BUFFER_EXPAND), 1);
  EXPECT_EQ(r.Times(), (std::vector<float>{2.0f, 3.0f}));
}

}  // namespace

namespace {

// Ring fields changed from outside (setfield reaches them) so that they no
// longer fit the array: every operation refuses instead of indexing.
TEST_F(EventBuffer, RingFieldsThatDoNotFitTheArrayAreRefused) {
  Ring r;
  ASSERT_EQ(PutEvent(&r.b, BUFFER_WRAP, 1.0), 1);  // a ring of 10 slots
  ASSERT_EQ(BufferCapacity(&r.b), 10);
  testing::internal::CaptureStdout();
  r.b.size = 1000000;  // larger than the array
  At(1.0);
  EXPECT_EQ(PutEvent(&r.b, BUFFER_WRAP, 2.0), 0);
  EXPECT_EQ(PreviousEvent(&r.b, 0), nullptr);
  r.b.size = 10;
  r.b.end = -7;
  Event ev{2.0f, 3.0};
  EXPECT_EQ(InsertEvent(&r.b, &ev, BUFFER_EXPAND), 0);
  EXPECT_EQ(AppendEvent(&r.b, &ev, BUFFER_EXPAND), 0);
  EXPECT_EQ(ExpandBuffer(&r.b, 10), 0);
  r.b.end = 1;
  r.b.current = 99999;
  EXPECT_EQ(FindEvent(&r.b, 0.0), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("buffer '/' has inconsistent ring fields\n"), std::string::npos) << out;
  EXPECT_EQ(ErrorCount(), 4);
  // Set right again, the ring works as before.
  r.b.current = 1;
  EXPECT_EQ(PutEvent(&r.b, BUFFER_WRAP, 2.0), 1);
  EXPECT_EQ(r.Times(), (std::vector<float>{0.0f, 1.0f}));
}

}  // namespace
