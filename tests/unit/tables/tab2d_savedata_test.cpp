// SAVE2/RESTORE2 of the two-dimensional channel: the int 3 and its three
// gate states; a record of another count is reported with the channel's own
// text and skipped whole, and the record after it still reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "kernel/kernel.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "tables/olf/olf_struct.h"

namespace {

int Call(Element* e, int type, FILE* f) {
  Action a{const_cast<char*>(type == SAVE2 ? "SAVE2" : "RESTORE2"), type, f, 0, nullptr, nullptr};
  return CallActionFunc(e, &a);
}

}  // namespace

TEST(Tab2DSaveData, RoundTripAndWrongCount) {
  SetSilent(2);
  HashInit();
  SimStartup();
  LOAD_LIBRARIES();
  auto* c = static_cast<tab2channel_type*>(Create("tab2Dchannel", "c", RootElement(), nullptr, 0));
  ASSERT_NE(c, nullptr);
  c->X = 0.25;
  c->Y = 0.5;
  c->Z = 0.75;
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  int32_t two = 2;
  double junk[2] = {7, 8};
  std::fwrite(&two, sizeof two, 1, f);
  std::fwrite(junk, sizeof junk[0], 2, f);
  Call(c, SAVE2, f);
  std::rewind(f);
  c->X = c->Y = c->Z = -1;
  testing::internal::CaptureStdout();
  int errors = ErrorCount();
  int left = Call(c, RESTORE2, f);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(left, 2);
  EXPECT_EQ(ErrorCount(), errors + 1);
  EXPECT_NE(out.find("tab2Dchannel : Invalid savedata length. '/c'"), std::string::npos) << out;
  EXPECT_EQ(c->X, -1);
  std::fseek(f, static_cast<long>(sizeof(double)) * left, SEEK_CUR);
  EXPECT_EQ(Call(c, RESTORE2, f), 0);
  EXPECT_EQ(c->X, 0.25);
  EXPECT_EQ(c->Y, 0.5);
  EXPECT_EQ(c->Z, 0.75);
  std::fclose(f);
}
