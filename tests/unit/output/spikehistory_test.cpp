// spikehistory lines for spikes delivered on its SPIKESAVE messages. No
// spike source exists in this build, so events are delivered the way a
// source delivers them (CallEventAction on the source's message). Expected
// lines: the message number in six columns (or the sender's path), five
// blanks and the time with six decimals.
#include "tests/unit/output/output_fixture.h"

#include "kernel/msg.h"
#include "kernel/schedule.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class SpikeHistoryTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    Run("create spikehistory /h");
    Run("setfield /h filename spikes.txt");
    Run("create compartment /s1");
    Run("create compartment /s2");
    h_ = GetElement("/h");
    m1_ = AddMsg(GetElement("/s1"), h_, -1, 0, nullptr);
    m2_ = AddMsg(GetElement("/s2"), h_, -1, 0, nullptr);
    ASSERT_TRUE(h_ && m1_ && m2_);
    Run("reset");
  }
  void Spike(Msg* m, double t) {
    simulation_time = t;
    CallEventAction(m->src, m);
  }
  Element* h_ = nullptr;
  Msg* m1_ = nullptr;
  Msg* m2_ = nullptr;
};

TEST_F(SpikeHistoryTest, LinesNameTheSenderAndTheTime) {
  Spike(m2_, 0.012);
  Spike(m1_, 0.5);
  Run("setfield /h ident_toggle 1");
  Spike(m2_, 0.0125);
  EXPECT_EQ(ReadText("spikes.txt"),
            "     2     0.012000\n"
            "     1     0.500000\n"
            "/s2     0.012500\n");
  // A RESET without append: the next spike starts the file anew.
  Run("reset");
  Spike(m1_, 1.0);
  EXPECT_EQ(ReadText("spikes.txt"), "/s1     1.000000\n");
}

TEST_F(SpikeHistoryTest, TimesAreWrittenAsPrintfWritesThem) {
  // Rounding up into a new digit, the smallest that rounds to 1e-6, and
  // times too long for the line the writer makes itself; the C library's
  // printf gives the expected text.
  const double times[] = {0.0000006, 1234.5678904, 99999.9999996, 1e30, 1e300};
  std::string expected;
  for (double t : times) {
    Spike(m2_, t);
    std::vector<char> buf(400);
    std::snprintf(buf.data(), buf.size(), "%6d     %.6f\n", 2, t);
    expected += buf.data();
  }
  EXPECT_EQ(ReadText("spikes.txt"), expected);
}

TEST_F(SpikeHistoryTest, ForeignEventsWriteNothingAndDeleteClosesAKeptStream) {
  Element* other = GetElement("/s1");
  Msg* elsewhere = AddMsg(GetElement("/s2"), other, -1, 0, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  Action event{const_cast<char*>("EVENT"), EVENT, elsewhere, 0, nullptr, nullptr};
  CallActionFunc(h_, &event);  // not one of /h's messages
  EXPECT_EQ(ReadText("spikes.txt"), "");
  EXPECT_EQ(Run("call /h FLUSH").out.find("Error"), std::string::npos);  // closed: nothing to do

  Run("setfield /h leave_open 1");
  Spike(m1_, 0.25);
  EXPECT_EQ(Run("getfield /h is_open").str(), "1");
  Run("delete /h");
  EXPECT_EQ(ReadText("spikes.txt"), "     1     0.250000\n");
}

}  // namespace
