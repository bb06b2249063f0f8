// The pix flag setting shared by every pix element type, on an xpix element
// that has no gadget (no display): bits are added or removed, never
// replaced. Expected words by hand from the flag table: c = 0x2, 12 = 0x4|0x8.
#include "tests/unit/gui/za_fixture.h"

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"

namespace {

struct PixFlags : ::testing::Test {
  void SetUp() override { zatest::EnsureStarted(); }
};

TEST_F(PixFlags, SetAddsAndRemovesBits) {
  ASSERT_NE(GetObject("xpix"), nullptr);
  xpix_type pix{};
  pix.object = GetObject("xpix");
  struct Case {
    int before;
    const char* value;
    int after;
  };
  const Case cases[] = {
      {0x3, "~c", 0x1}, {0x3, "-c", 0x1}, {0x3, "12", 0xf}, {0x2, "5", 0x7},
      {0x3, "nonsense", 0x3}, {0x0, "pb", 0x20800}, {0x41000, "~%c", 0x40000},
  };
  for (const Case& c : cases) {
    pix.pixflags = c.before;
    zatest::Words w({"pixflags", c.value});
    EXPECT_EQ(zaSetPixFlags(&pix, w.argc(), w.data()), 1) << c.value;
    EXPECT_EQ(pix.pixflags, c.after) << c.before << " " << c.value;
  }
  zatest::Words other({"tx", "1"});
  EXPECT_EQ(zaSetPixFlags(&pix, other.argc(), other.data()), 0);
  zatest::Words three({"pixflags", "1", "2"});
  EXPECT_EQ(zaSetPixFlags(&pix, three.argc(), three.data()), 0);
}

TEST_F(PixFlags, RegisteredTypesAndActions) {
  object_type* xpix = GetObject("xpix");
  ASSERT_NE(xpix, nullptr);
  EXPECT_STREQ(xpix->description, "core pix\n");
  const std::pair<const char*, int> numbers[] = {{"ADDMSGARROW", 213}, {"TRUNCATE", 216},
                                                 {"XSHAPE_ADDPT", 217}, {"ADDPTS", 219}};
  for (const auto& [name, number] : numbers) {
    Action* a = GetAction(name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->type, number) << name;
  }
  EXPECT_EQ(GetFieldListProt(xpix, "widget"), FIELD_HIDDEN);
}

}  // namespace
