// disk_out and par_disk_out files read back by the test's own FMT1 reader.
// Expected values come from the layout (96 + 12 N header bytes, N float32
// per frame) and from the values the tests set on the sources; a stored
// value is the float32 nearest to it.
#include "tests/unit/output/output_fixture.h"

#include "kernel/schedule.h"

namespace {

class DiskOut : public OutputTest {
 protected:
  // Three compartments at (1,2,3), (4,5,6), (7,8,9) whose Em (which RESET
  // leaves alone) the file saves.
  void ThreeSources(const char* out) {
    const char* names[] = {"/a", "/b", "/c"};
    for (int i = 0; i < 3; ++i) {
      Run(std::string("create compartment ") + names[i]);
      Run(std::string("setfield ") + names[i] + " x " + std::to_string(3 * i + 1) + " y " +
          std::to_string(3 * i + 2) + " z " + std::to_string(3 * i + 3));
      Run(std::string("addmsg ") + names[i] + " " + out + " SAVE Em");
    }
    Run("setfield /a Em 0.1");
    Run("setfield /b Em 2.5");
    Run("setfield /c Em -3");
  }
};

TEST_F(DiskOut, ThreeMessagesTenStepsDecodeToTheirValues) {
  Run("create disk_out /d");
  Run("setfield /d filename three.fmt1");
  ThreeSources("/d");
  Run("reset");
  Run("step 3");
  Run("setfield /b Em 7.25");
  Run("step 7");
  Fmt1 f = ReadFmt1("three.fmt1");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.bytes, 96u + 12 * 3 + 4 * 3 * 10);  // 252
  EXPECT_EQ(f.label.substr(0, 4), "FMT1");
  EXPECT_EQ(f.label.substr(4), std::string(76, '\0'));
  EXPECT_EQ(f.start, 0.0f);
  EXPECT_EQ(f.dt, 0.01f);
  EXPECT_EQ(f.n, 3);
  EXPECT_EQ(f.type, 4);
  EXPECT_EQ(f.xyz, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(f.frames.size(), 10u);
  EXPECT_EQ(f.trailing, 0u);
  for (size_t k = 0; k < 10; ++k) {
    float b = k < 3 ? 2.5f : 7.25f;
    EXPECT_EQ(f.frames[k], (std::vector<float>{0.1f, b, -3.0f})) << "frame " << k;
  }
}

TEST_F(DiskOut, NoMessagesIsAHeaderOnlyAndUnnamedTakesTheElementName) {
  Run("create disk_out /blank");
  Run("reset");
  Run("step 10");
  Fmt1 f = ReadFmt1("blank");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.bytes, 96u);
  EXPECT_EQ(f.n, 0);
}

// The header's start time is the time of the set-up, and its dt the period
// of the element's own clock.
TEST_F(DiskOut, HeaderTimesFollowSetUpAndClock) {
  Run("create disk_out /late");
  Run("setfield /late filename late.fmt1 append 1");
  Run("create disk_out /slow");
  Run("setfield /slow filename slow.fmt1");
  Run("setclock 3 0.05");
  Run("useclock /slow 3");
  Run("create compartment /v");
  Run("addmsg /v /late SAVE Vm");
  Run("addmsg /v /slow SAVE Vm");
  Run("reset");
  Run("step 5");  // /late is not armed: frames without a header
  EXPECT_EQ(ReadBytes("late.fmt1").size(), 5u * 4);
  Run("setfield /late initialize 1");
  Run("step 5");
  Fmt1 late = ReadFmt1("late.fmt1");
  ASSERT_TRUE(late.ok);
  EXPECT_EQ(late.start, 0.05f);
  EXPECT_EQ(late.frames.size(), 5u);
  Fmt1 slow = ReadFmt1("slow.fmt1");
  ASSERT_TRUE(slow.ok);
  EXPECT_EQ(slow.dt, 0.05f);
  EXPECT_EQ(slow.frames.size(), 2u);  // steps at 0 and 0.05 of 0 .. 0.09
}

// append: a second run adds its frames under the first header; leave_open
// keeps one stream across steps, and a RESET without append truncates it.
TEST_F(DiskOut, AppendAndLeaveOpen) {
  Run("create disk_out /d");
  Run("setfield /d filename runs.fmt1");
  ThreeSources("/d");
  Run("reset");
  Run("step 4");
  Run("setfield /d append 1");
  Run("reset");
  Run("step 3");
  Fmt1 f = ReadFmt1("runs.fmt1");
  EXPECT_EQ(f.bytes, 96u + 36 + 7 * 12);
  EXPECT_EQ(f.frames.size(), 7u);

  Run("setfield /d append 0 leave_open 1");
  Run("reset");
  Run("step 4");
  EXPECT_EQ(Run("getfield /d is_open").str(), "1");
  Run("reset");
  Run("step 2");
  Run("delete /d");
  f = ReadFmt1("runs.fmt1");
  EXPECT_EQ(f.bytes, 96u + 36 + 2 * 12);
  EXPECT_EQ(f.frames.size(), 2u);
}

// A message added after the set-up would lengthen the frames under a header
// that counts the old messages; the set-up is done again instead.
TEST_F(DiskOut, ChangedMessagesRedoTheSetUp) {
  Run("create disk_out /d");
  Run("setfield /d filename grow.fmt1");
  ThreeSources("/d");
  Run("reset");
  Run("step 2");
  Run("create compartment /e");
  Run("setfield /e Em 4 x 10");
  Run("addmsg /e /d SAVE Em");
  CommandResult r = Run("step 3");
  EXPECT_NE(r.out.find("changed from 3 to 4"), std::string::npos) << r.out;
  Fmt1 f = ReadFmt1("grow.fmt1");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.n, 4);
  EXPECT_EQ(f.bytes, 96u + 12 * 4 + 3 * 16);
  EXPECT_EQ(f.xyz[9], 10.0f);
  ASSERT_EQ(f.frames.size(), 3u);
  EXPECT_EQ(f.frames[2], (std::vector<float>{0.1f, 2.5f, -3.0f, 4.0f}));
  EXPECT_EQ(f.start, 0.02f);

  // Appending, a changed set of messages would not match the header of the
  // runs already in the file: nothing more is written, nothing truncated.
  Run("setfield /d append 1");
  Run("reset");
  Run("step 1");
  Run("create compartment /g");
  Run("addmsg /g /d SAVE Em");
  r = Run("step 2");
  EXPECT_EQ(Count(r.out, "would not match its header"), 1u) << r.out;
  f = ReadFmt1("grow.fmt1");
  EXPECT_EQ(f.n, 4);
  EXPECT_EQ(f.frames.size(), 4u);
  EXPECT_EQ(f.trailing, 0u);
}

// par_disk_out: a frame is ordered by index and is 1 + the highest index
// long; a position that no message fills this step keeps its last value
// (0 before any); an index is truncated toward zero; below 0 it is refused.
TEST_F(DiskOut, ParIndicesPlaceValues) {
  Run("create par_disk_out /p");
  Run("setfield /p filename par.fmt1");
  Run("create compartment /i");  // Cm: index, Em: value
  Run("create compartment /j");
  Run("setfield /i Cm 2.9 Em 1.5");
  Run("setfield /j Cm 1 Em 7");
  Run("addmsg /i /p SAVE Cm Em");
  Run("addmsg /j /p SAVE Cm Em");
  Run("reset");
  Run("step 1");
  Run("setfield /j Cm 0");
  Run("step 1");
  Run("setfield /j Cm -1");
  CommandResult r = Run("step 1");
  EXPECT_EQ(Count(r.out, "SAVE index -1 of '/p'"), 1u) << r.out;
  std::vector<unsigned char> b = ReadBytes("par.fmt1");
  ASSERT_EQ(b.size(), 96u + 24 + 3 * 12);
  EXPECT_EQ(At<int32_t>(b, 88), 2);
  std::vector<float> values;
  for (size_t off = 120; off < b.size(); off += 4) values.push_back(At<float>(b, off));
  EXPECT_EQ(values, (std::vector<float>{0, 7, 1.5f, 7, 7, 1.5f, 7, 7, 1.5f}));
}

}  // namespace
