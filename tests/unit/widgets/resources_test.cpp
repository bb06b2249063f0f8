// The base classes, typed resource setting, argument-list helpers and the
// geometry text form. Expected records are read off the text by hand (value,
// "%" or not, reference after ":", edge after "."); LightSteelBlue is
// #B0C4DE, so on a 24-bit TrueColor server it is the pixel 0xb0c4de.
#include "tests/unit/widgets/xserver.h"  // gtest before the X headers: X defines None

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "widgets/coredraw.h"
#include "widgets/fastplot.h"
#include "widgets/geometry.h"
#include "widgets/resources.h"
#include "widgets/zacoreP.h"
#include "widgets/zanto.h"

namespace {

using xtest::Captured;
using xtest::InChild;
using xtest::XServer;

// gtest builds a new fixture for each test, so every test gets its own server. A skip or a failed
// assertion in SetUp keeps the test body from running, so the bodies can use server.display()
// without checking it.
struct WidgetTest : ::testing::Test {
  XServer server;
  void SetUp() override {
    if (!xtest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    // The depth matters: the pixel values expected below, such as 0xff0000 for red, hold only with
    // 8 bits for each colour.
    ASSERT_TRUE(server.Start("640x480x24"));
  }
};

// Call it after ZkInitialize, as the tests here do, since it opens on ZkDisplay(). No test in this
// file realizes the shell; the checks read widget records and resources, not windows.
Widget Shell() {
  return XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNwidth, 100, XtNheight,
                            100, nullptr);
}

// Buttons 1 to 3 give 1 << (button - 1), so 3 gives 0x4. Button 4 and the non-button 0 give no bit
// at all.
TEST(EventRecord, ButtonBits) {
  struct Case {
    unsigned button;
    int bit;
  } cases[] = {{1, 0x1}, {2, 0x2}, {3, 0x4}, {4, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ZaButtonBit(c.button), c.bit) << c.button;
}

// Capitals move up by 0x20, also above ASCII: 0xC9 becomes 0xE9 and 0xDE becomes 0xFE. 0xD7 (the
// multiplication sign) and 0xDF (sharp s) have no such partner and must stay.
TEST(Names, LowerCaseOfLatin1) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"MiXeD.Width", "mixed.width"}, {"\xC9t\xC9", "\xE9t\xE9"}, {"\xD7\xDE\xDF", "\xD7\xFE\xDF"}, {"", ""}};
  for (const Case& c : cases) {
    char buf[32];
    ZaLowerName(buf, c.in);
    EXPECT_STREQ(buf, c.out);
  }
}

TEST(ArgLists, OverrideAndPrefix) {
  Arg src[] = {{const_cast<String>("a"), 1}, {const_cast<String>("b"), 2}, {const_cast<String>("a"), 3}};
  Arg dst[8];
  Cardinal n = 0;
  // The second "a" overwrites the value in the slot of the first instead of adding one: three
  // arguments go in, two come out, and "a" keeps its place ahead of "b".
  ZaCopyArgListOverride(dst, &n, src, 3);
  ASSERT_EQ(n, 2u);
  EXPECT_STREQ(dst[0].name, "a");
  EXPECT_EQ(dst[0].value, 3);
  EXPECT_EQ(dst[1].value, 2);
  Arg pre[] = {{const_cast<String>("labelFont"), 7}, {const_cast<String>("font"), 8}, {const_cast<String>("label"), 9}};
  // The count runs on from 2, so matches are appended behind the earlier entries. "labelFont"
  // loses its prefix but keeps its capital F, "font" is dropped for lacking the prefix, and
  // "label" itself leaves an empty name.
  ZaCopyPrefixArgs(dst, &n, pre, 3, "label");
  ASSERT_EQ(n, 4u);
  EXPECT_STREQ(dst[2].name, "Font");
  EXPECT_EQ(dst[2].value, 7);
  EXPECT_STREQ(dst[3].name, "");
}

TEST_F(WidgetTest, TypedSettingConvertsDropsAndGoesOn) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("typed");
    ZkInitialize();
    ZaGeomInitialize();
    Widget shell = Shell();
    Widget w = XtVaCreateWidget("core", zacoreWidgetClass, shell, XtNwidth, 10, XtNheight, 10, nullptr);
    // Each XtVaTypedArg takes four values: name, source type, value and size, where the size
    // counts the zero byte ("77" is 3). The two bad entries come first, so width 77 and the
    // untyped height 55 show that a failure drops only its own entry.
    ZaXtVaSetValues(w, XtVaTypedArg, XtNdepth, XtRString, "abc", 4, XtVaTypedArg, "nosuch", XtRString, "1", 2,
                    XtVaTypedArg, XtNwidth, XtRString, "77", 3, XtNheight, 55, nullptr);
    XCHECK_EQ(static_cast<int>(w->core.width), 77);
    XCHECK_EQ(static_cast<int>(w->core.height), 55);
    std::string err = Captured("typed", ".err");
    XCHECK(err.find("\"abc\"") != std::string::npos);
    XCHECK(err.find("Type conversion failed") != std::string::npos);
    XCHECK(err.find("Unable to find type of resource for conversion") != std::string::npos);
    // A nested list, itself holding a typed entry.
    XtVarArgsList nested = XtVaCreateArgsList(nullptr, XtVaTypedArg, XtNwidth, XtRString, "33", 3, XtNheight, 44, nullptr);
    ZaXtVaSetValues(w, XtVaNestedList, nested, nullptr);
    // The list from XtVaCreateArgsList belongs to the caller, so it is freed here, after the call
    // that reads it.
    XtFree(static_cast<char*>(nested));
    XCHECK_EQ(static_cast<int>(w->core.width), 33);
    XCHECK_EQ(static_cast<int>(w->core.height), 44);
    // An empty list must be accepted too.
    ZaXtVaSetValues(w, nullptr);
    // A String resource receives at most 499 characters.
    std::string title(600, 't');
    // 601 is the 600 characters plus the zero byte, so the cut to 499 is made by the setter and
    // not by the size given.
    ZaXtVaSetValues(shell, XtVaTypedArg, XtNtitle, XtRString, title.c_str(), 601, nullptr);
    String got = nullptr;
    XtVaGetValues(shell, XtNtitle, &got, nullptr);
    XCHECK(got != nullptr);
    if (got) XCHECK_EQ(std::strlen(got), 499u);

    // Colours: names only (no scale indices) for ZaPixelFromString.
    XCHECK_EQ(ZaPixelFromString(w, "red"), 0xff0000ul);
    // An unknown name gives 0, which is also the pixel of black here, so a caller can't tell the
    // two apart by the result.
    XCHECK_EQ(ZaPixelFromString(w, "no such colour"), 0ul);
    // The class to test comes first, the supposed ancestor second. A class counts as its own
    // subclass, yet zacoreWidgetClass against coreWidgetClass must answer no, while
    // zacompositeWidgetClass against compositeWidgetClass answers yes.
    XCHECK(ZaSubclassIsSubclass(zacoreWidgetClass, zacoreWidgetClass));
    XCHECK(!ZaSubclassIsSubclass(zacoreWidgetClass, coreWidgetClass));
    XCHECK(ZaSubclassIsSubclass(zacompositeWidgetClass, compositeWidgetClass));
    XCHECK(!ZaSubclassIsSubclass(zacoreWidgetClass, compositeWidgetClass));
    // Arguments a ZaCore has no resource for pass on; its own (and Core's) stay.
    Arg src[] = {{const_cast<String>("label"), 1}, {const_cast<String>("fg"), 2}, {const_cast<String>("width"), 3},
                 {const_cast<String>("font"), 4}, {const_cast<String>("borderWidth"), 5}};
    Arg dst[8];
    Cardinal n = 0;
    ZaCopyUnknownArgs(w, dst, &n, src, 5);
    XCHECK_EQ(n, 2u);
    XCHECK(std::strcmp(dst[0].name, "label") == 0 && std::strcmp(dst[1].name, "font") == 0);
  });
}

TEST_F(WidgetTest, BackgroundFollowsBgOnlyWhenChanged) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("bg");
    ZkInitialize();
    Widget shell = Shell();
    // Both classes must follow the same rule. Setting fg in between shows that an unrelated change
    // doesn't carry the earlier red bg over; only the change of bg to green reaches the background
    // pixel.
    for (WidgetClass wc : {zacoreWidgetClass, zacompositeWidgetClass}) {
      Widget w = XtVaCreateManagedWidget("w", wc, shell, XtVaTypedArg, XtNbg, XtRString, "red", 4, XtNwidth, 20,
                                         XtNheight, 20, nullptr);
      XCHECK_EQ(w->core.background_pixel, 0xb0c4deul);  // the fallback, not bg
      ZaXtVaSetValues(w, XtVaTypedArg, XtNfg, XtRString, "blue", 5, nullptr);
      XCHECK_EQ(w->core.background_pixel, 0xb0c4deul);
      ZaXtVaSetValues(w, XtVaTypedArg, XtNbg, XtRString, "green", 6, nullptr);
      XCHECK_EQ(w->core.background_pixel, 0x00ff00ul);
      XtDestroyWidget(w);
    }
  });
}

TEST_F(WidgetTest, GeometryTextsBothWays) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("geometry");
    ZkInitialize();
    ZaGeomInitialize();
    Widget shell = Shell();
    Widget box = XtVaCreateWidget("box", zacompositeWidgetClass, shell, XtNwidth, 50, XtNheight, 50, nullptr);
    // Creation order counts: button comes before child in box, which makes it the "last" that
    // child resolves to at the end of this test.
    Widget button = XtVaCreateWidget("button", zacoreWidgetClass, box, XtNwidth, 5, XtNheight, 5, nullptr);
    Widget child = XtVaCreateWidget("child", zacoreWidgetClass, box, XtNwidth, 5, XtNheight, 5, nullptr);
    // No valid case has the value -9, so a record still equal to this one shows that the failed
    // text left it alone.
    const ZaGeometryRec fallback = {-9, 0, nullptr, 0};
    // "%" and "relative" both give request type 1. Words match in any case, "parent" and "NULL"
    // both give a null reference, and "last" stays a marker to be resolved later. Leading blanks
    // are skipped, but a blank before "%" or an empty edge after "." fails.
    struct Case {
      const char* text;
      bool ok;
      ZaGeometryRec expected;
    } cases[] = {
        {"  50%", true, {50, 1, nullptr, 0}},
        {"\t10:Parent.LEFT", true, {10, 0, nullptr, ZaEDGE_LEFT}},
        {"4:button.right", true, {4, 0, button, ZaEDGE_RIGHT}},
        {"0:last.bottom", true, {0, 0, ZaREFERENCE_LAST, ZaEDGE_BOTTOM}},
        {"-3relative:NULL", true, {-3, 1, nullptr, 0}},
        {"100%:parent.width", true, {100, 1, nullptr, ZaEDGE_WIDTH}},
        {"50 %", false, fallback},
        {"10:parent.", false, fallback},
        {"10:foo", false, fallback},
        {"abc", false, fallback},
        {"", false, fallback},
    };
    for (const Case& c : cases) {
      ZaGeometryRec g = fallback;
      ZaGeometryFromString(child, c.text, &g);
      XCHECK_EQ(g.value, c.expected.value);
      XCHECK_EQ(g.request_type, c.expected.request_type);
      XCHECK(g.reference == c.expected.reference);
      XCHECK_EQ(g.reference_edge, c.expected.reference_edge);
    }
    std::string out = Captured("geometry", ".out");
    const char* const lines = "Using Default for the field\n";
    // The comparison is exact, so the messages must come in the order of the cases. The banner is
    // in it because capturing began before ZkInitialize. The empty text fails as well but prints
    // nothing, so only four of the five failures appear.
    XCHECK_EQ(out, std::string("\n--------------------------- Starting ZANTO 2.0 ---------------------------\n\n") +
                       "Failed to convert geometry string 50 %\n" + lines +
                       "Failed to convert geometry string 10:parent.\n" + lines +
                       "Failed to convert geometry string 10:foo\n" + lines +
                       "Failed to convert geometry string abc\n" + lines);
    std::string err = Captured("geometry", ".err");
    // Both messages are expected for one text, the inner one first: the name "foo" fails as a
    // reference, and that makes the whole of "10:foo" fail as a geometry.
    size_t foo = err.find("\"foo\" to type zaReference"), whole = err.find("\"10:foo\" to type ZaGeometry");
    XCHECK(foo != std::string::npos && whole != std::string::npos && foo < whole);

    // The way back to text. A null reference without an edge leaves out the ":" part altogether
    // ("-2"), and the preferred and unset values have no text, so the answer is null.
    struct Back {
      ZaGeometryRec g;
      const char* text;
    } back[] = {
        {{100, 1, ZaREFERENCE_LAST, ZaEDGE_WIDTH}, "100%:last.width"},
        {{4, 0, button, ZaEDGE_RIGHT}, "4:button.right"},
        {{-2, 0, nullptr, 0}, "-2"},
        {{10, 0, nullptr, ZaEDGE_RIGHT}, "10:parent.right"},  // readable again, unlike "10.right"
        {{ZaGEOMETRY_PREFERRED, 0, nullptr, 0}, nullptr},
        {{ZaGEOMETRY_UNSET, 0, nullptr, 0}, nullptr},
    };
    for (const Back& b : back) {
      const char* t = ZaStringFromGeometry(&b.g);
      // Checks that both are null or neither is; the next line then compares only real strings, as
      // std::string can't be built from null.
      XCHECK_EQ(t == nullptr, b.text == nullptr);
      if (t && b.text) XCHECK_EQ(std::string(t), std::string(b.text));
    }
    ZaGeometryRec* fresh = ZaGeometryMakeUnsetRecord();
    XCHECK(ZaGeometryIsUnset(fresh));
    XCHECK(fresh->reference == nullptr && fresh->reference_edge == 0);
    // The record is allocated for the caller, who releases it with XtFree.
    XtFree(reinterpret_cast<char*>(fresh));

    // "last": the form itself for the first child, else the child before.
    int replaced = -1;
    XCHECK(ZaResolveReference(button, ZaREFERENCE_LAST, &replaced, 0) == box);
    XCHECK_EQ(replaced, 0);
    XCHECK(ZaResolveReference(child, ZaREFERENCE_LAST, &replaced, 0) == button);
    XCHECK(ZaResolveReference(child, nullptr, &replaced, 0) == box);
    XCHECK(ZaResolveReference(child, button, &replaced, 0) == button);
  });
}

// The number converters to text: with no destination they hand out their
// own text; a destination is filled, or, too small for the text and its
// zero byte, left alone with the size it needs.
TEST(Converters, NumbersToText) {
  int seven = -7;
  float half = 2.5f;
  struct Case {
    XtTypeConverter convert;
    void* value;
    const char* text;
  } cases[] = {{ZaCvtIntToString, &seven, "-7"}, {ZaCvtFloatToString, &half, "2.5"}};
  for (const Case& c : cases) {
    // sizeof(int) serves for the float case as well, both being 4 bytes on the usual X platforms.
    XrmValue from{sizeof(int), static_cast<XPointer>(c.value)};
    XrmValue to{0, nullptr};
    ASSERT_TRUE(c.convert(nullptr, nullptr, nullptr, &from, &to, nullptr)) << c.text;
    EXPECT_STREQ(to.addr, c.text);
    EXPECT_EQ(to.size, std::strlen(c.text) + 1);
    char room[8] = "xxxxxxx";
    // Both fields are set again because the call before left the converter's own text and its size
    // in them.
    to = {sizeof room, room};
    ASSERT_TRUE(c.convert(nullptr, nullptr, nullptr, &from, &to, nullptr)) << c.text;
    EXPECT_STREQ(room, c.text);
    EXPECT_EQ(to.size, std::strlen(c.text) + 1);
    char tight[8] = "xxxxxxx";
    // One byte short on purpose: "-7" has 2 characters and needs 3 bytes with its zero. The call
    // must fail, leave the x's as they are and report 3.
    to = {static_cast<unsigned>(std::strlen(c.text)), tight};
    EXPECT_FALSE(c.convert(nullptr, nullptr, nullptr, &from, &to, nullptr)) << c.text;
    EXPECT_STREQ(tight, "xxxxxxx");
    EXPECT_EQ(to.size, std::strlen(c.text) + 1);
  }
}

}  // namespace
