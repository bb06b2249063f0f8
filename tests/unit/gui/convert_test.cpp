// Field and resource conversion. The pure routines on tables of cases; the
// converters on real widgets of a virtual X server: a widget element's
// widget is the child of a Framed in a Form, and a top-level form's Form
// sits under three Frames and a shell, as the element types build them.
// Expected pixels: N % of a 1024-pixel screen is N * 1024 / 100 truncated;
// on a 24-bit TrueColor screen "red" is 0xff0000.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <cstring>

#include "widgets/form.h"
#include "widgets/frameP.h"
#include "widgets/geometry.h"
#include "widgets/label.h"
#include "widgets/zanto.h"

namespace {

using xtest::InChild;
using zatest::Capture;

// ---- zaConvertGeom and parseTo -----------------------------------------------------------

TEST(ConvertGeom, TableOfCases) {
  const char* kDefault = "Using default for the field \n";
  struct Case {
    const char* text;
    int min, max, fallback;
    int expect;
    std::string out;
  } cases[] = {
      {"50%", 1, 1024, 200, 512, ""},
      {"33%", 1, 1000, 200, 330, ""},
      {"150%", 1, 1024, 200, 1024, ""},  // clamped to the screen
      {"300", 1, 1024, 200, 300, ""},
      {"0", 1, 1024, 200, 1, ""},
      {"2000", 0, 768, 1, 768, ""},
      {"-5", 0, 768, 1, 0, ""},
      {"", 1, 1024, 200, 200, ""},
      {nullptr, 1, 1024, 200, 200, ""},
      {"abc", 1, 1024, 200, 200, std::string("Cannot convert string 'abc' to geometry specification\n") + kDefault},
      {"10:button", 0, 1024, 1, 1,
       std::string("Cannot convert string '10:button' to geometry specification\n") + kDefault},
      {"10:", 0, 1024, 1, 1, std::string("References not allowed in form geometry spec\n") + kDefault},
      {"10,20", 0, 1024, 1, 1, std::string("Cannot convert string 10,20 to geometry specification\n") + kDefault},
  };
  for (const Case& c : cases) {
    int got = 0;
    std::string out = Capture([&] { got = zaConvertGeom(c.text, c.min, c.max, c.fallback); });
    EXPECT_EQ(got, c.expect) << (c.text ? c.text : "(null)");
    EXPECT_EQ(out, c.out) << (c.text ? c.text : "(null)");
  }
}

TEST(ParseTo, CutsAtTheTerminator) {
  struct Case {
    const char* text;
    char terminator;
    int ok;
    const char* piece;
    const char* rest;
  } cases[] = {
      {"10,20", ',', 1, "10", "20"},
      {",x", ',', 1, "", "x"},
      {"40]", ']', 1, "40", ""},
      {"40", ']', 0, nullptr, "40"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    char* cursor = text.data();
    char* piece = nullptr;
    int ok = 0;
    std::string out = Capture([&] { ok = parseTo(c.terminator, &cursor, &piece); });
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok) {
      EXPECT_STREQ(piece, c.piece);
      EXPECT_EQ(out, "");
    } else {
      EXPECT_EQ(out, std::string("Missing '") + c.terminator + "' in geometry specification \nUsing default geometry \n");
    }
    EXPECT_STREQ(cursor, c.rest);
    std::free(piece);
  }
}

TEST(Names, FullNameAndSimplotName) {
  element_type e{};
  e.name = const_cast<char*>("button");
  e.index = 3;
  EXPECT_STREQ(zaFullName(&e), "button[3]");
  e.index = 0;
  EXPECT_STREQ(zaFullName(&e), "button");
  EXPECT_STREQ(zaFullName(nullptr), "default");
  std::string long_name(300, 'n');
  e.name = long_name.data();
  e.index = 12;
  EXPECT_EQ(std::string(zaFullName(&e)), long_name + "[12]");
  EXPECT_STREQ(zaSimplotName(3, 0), "3 0");
  EXPECT_STREQ(zaSimplotName(12, 7), "12 7");
}

TEST(Memzero, ClearsOnlyPositiveCounts) {
  char b[4] = {1, 2, 3, 4};
  zamemzero(b, 0);
  zamemzero(b, -3);
  EXPECT_EQ(b[0], 1);
  zamemzero(b, 3);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 4);
}

// ---- converters on widgets ----------------------------------------------------------------

struct Converters : xtest::OnXvfb {};

// The Form in which each case's widget gets a place of its own.
Widget Form() {
  static Widget form = nullptr;
  if (!form) {
    Widget shell = XtVaAppCreateShell("korvale", "Korvale", topLevelShellWidgetClass, ZkDisplay(), XtNwidth, 400,
                                      XtNheight, 300, nullptr);
    form = XtVaCreateManagedWidget("form", formWidgetClass, shell, XtNwidth, 400, XtNheight, 300, nullptr);
    XtRealizeWidget(shell);
  }
  return form;
}

// A fresh label in a Framed of the form, as a label element makes it; the
// label is the element's widget.
Widget Place(zatest_type* e, const char* name) {
  Widget framed = XtVaCreateManagedWidget(name, framedWidgetClass, Form(), XtNchildClass, labelWidgetClass,
                                          XtNlabel, "text", nullptr);
  e->widget = reinterpret_cast<char*>(ZaGetFramedChild(framed));
  return framed;
}

struct Geometry {
  ZaGeometryRec axis[4];
};
Geometry GeometryOf(Widget framed) {
  Geometry g;
  static const char* const names[4] = {XtNxGeometry, XtNyGeometry, XtNwGeometry, XtNhGeometry};
  for (int i = 0; i < 4; i++) XtVaGetValues(framed, names[i], &g.axis[i], nullptr);
  return g;
}

Pixel FgOf(Widget w) {
  Pixel p = 0;
  XtVaGetValues(w, "fg", &p, nullptr);
  return p;
}

void Start() {
  zatest::EnsureStarted();
  ZkInitialize();  // a parent that ran without a display left it closed
}

TEST_F(Converters, GeometryWordsAndOptions) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("geometry");
    Start();
    XCHECK(ZkDisplay() != nullptr);
    constexpr int U = ZaGEOMETRY_UNSET;
    struct Case {
      std::vector<std::string> words;
      int count;
      int x, y, w, h;  // U: the axis stays unset
      bool red;        // fg set to red
      const char* missing;  // the terminator reported missing, or none
    } cases[] = {
        {{"[10,20,30,40]"}, 1, 10, 20, 30, 40, false, nullptr},
        {{"[10,", "20,", "30,", "40]"}, 4, 10, 20, 30, 40, false, nullptr},
        // "-40]" is still geometry, "-fg" starts the next option.
        {{"[5,", "6,", "7,", "-40]"}, 4, 5, 6, 7, -40, false, nullptr},
        {{"[10,20,30,40", "-fg", "red"}, 1, U, U, U, U, true, "]"},
        // The width is cut at the third comma, which is missing.
        {{"[10,20,30]"}, 1, U, U, U, U, false, ","},
        {{"[1,2,3,4]", "-x", "9"}, 1, 9, 2, 3, 4, false, nullptr},
        // "x" selects xgeom; a pair without its value does nothing.
        {{"x", "15", "fg"}, 0, 15, U, U, U, false, nullptr},
        {{"fg", "red"}, 0, U, U, U, U, true, nullptr},
    };
    int n = 0;
    for (auto& c : cases) {
      zatest_type* e = zatest::Make("zatest", ("g" + std::to_string(n)).c_str());
      Widget framed = Place(e, ("p" + std::to_string(n++)).c_str());
      Widget label = reinterpret_cast<Widget>(e->widget);
      Pixel before = FgOf(label);
      zatest::Words w(c.words);
      int count = -1;
      std::string out = Capture([&] { count = kz_convert(e, nullptr, 0, w.argc(), w.data()); });
      XCHECK_EQ(count, c.count);
      Geometry g = GeometryOf(framed);
      int want[4] = {c.x, c.y, c.w, c.h};
      for (int i = 0; i < 4; i++) {
        if (want[i] == U)
          XCHECK(ZaGeometryIsUnset(&g.axis[i]));
        else
          XCHECK_EQ(g.axis[i].value, want[i]);
      }
      XCHECK_EQ(FgOf(label), c.red ? Pixel{0xff0000} : before);
      std::string missing =
          c.missing ? std::string("Missing '") + c.missing + "' in geometry specification \nUsing default geometry \n" : "";
      XCHECK_EQ(out, missing);
    }
    // The relative width of a widget in a form: "50%" is 50 percent.
    zatest_type* e = zatest::Make("zatest", "rel");
    Widget framed = Place(e, "rel");
    zatest::Words w({"wgeom", "50%"});
    kz_convert(e, nullptr, 0, w.argc(), w.data());
    Geometry g = GeometryOf(framed);
    XCHECK_EQ(g.axis[2].value, 50);
    XCHECK_EQ(g.axis[2].request_type, 1);
    // A gadget element gets no special names and no geometry.
    zatest_type* gadget = zatest::Make("zagadget", "gad");
    Widget gframed = Place(gadget, "gad");
    zatest::Words gw({"-x", "10", "[1,2,3,4]"});
    XCHECK_EQ(kz_convert(gadget, nullptr, 0, gw.argc(), gw.data()), 1);
    Geometry gg = GeometryOf(gframed);
    XCHECK(ZaGeometryIsUnset(&gg.axis[0]));
  });
}

TEST_F(Converters, BorderNamesAndTableRows) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("rows");
    Start();
    zatest_type* e = zatest::Make("zatest", "rows");
    Widget framed = Place(e, "rows");
    Widget label = reinterpret_cast<Widget>(e->widget);
    // "b" selects both border names: the width from the number, the colour
    // from the same text (no colour of that name: the pixel 0). The Framed
    // takes the border width as the width of its bevel.
    {
      zatest_type* be = zatest::Make("zatest", "borders");
      Widget bframed = Place(be, "borders");
      XtVaSetValues(bframed, XtNborderColor, Pixel{0x00ff00}, nullptr);
      zatest::Words b({"b", "3"});
      Capture([&] { kz_convert(be, nullptr, 0, b.argc(), b.data()); });
      XCHECK_EQ(reinterpret_cast<FramedWidget>(bframed)->frame.frameWidth, 3);
      XCHECK_EQ(bframed->core.border_pixel, Pixel{0});
      zatest::Words bc({"border_color", "red"});
      kz_convert(be, nullptr, 0, bc.argc(), bc.data());
      XCHECK_EQ(bframed->core.border_pixel, Pixel{0xff0000});
      XCHECK_EQ(reinterpret_cast<FramedWidget>(bframed)->frame.frameWidth, 3);
    }
    // A table row pushes the text to its resource; XUPDATE reads it back.
    zatest::Words l({"label", "hello"});
    kz_convert(e, zatest::kTable, zatest::kRows, l.argc(), l.data());
    String text = nullptr;
    XtVaGetValues(label, XtNlabel, &text, nullptr);
    XCHECK(text && std::string(text) == "hello");
    char empty[] = "";
    char* names[] = {empty, nullptr};
    zk_convert(e, zatest::kTable, zatest::kRows, 1, names);
    XCHECK(e->label && std::string(e->label) == "hello");
    XCHECK(e->xgeom == nullptr);  // an empty names text copies no geometry
    // A text of any length goes out and comes back whole.
    std::string long_label(300, 'L');
    zatest::Words ll({"label", long_label});
    kz_convert(e, zatest::kTable, zatest::kRows, ll.argc(), ll.data());
    zk_convert(e, zatest::kTable, zatest::kRows, 1, names);
    XCHECK(e->label && std::string(e->label) == long_label);
    // XUPDATE naming xgeom: the constraint's text, or the pixel position
    // when the constraint is unset.
    char xg[] = "xgeom";
    char* xnames[] = {xg, nullptr};
    zk_convert(e, zatest::kTable, zatest::kRows, 1, xnames);
    XCHECK(e->xgeom && std::string(e->xgeom) == std::to_string(framed->core.x));
    XCHECK(e->ygeom == nullptr);
    zatest::Words x({"xgeom", "5:rows.right"});
    std::string out = Capture([&] { kz_convert(e, nullptr, 0, x.argc(), x.data()); });
    zaGetGeom(e);
    XCHECK(e->xgeom && std::string(e->xgeom) == "5:rows.right");
    // kz_convert_all skips the texts that mean "no value".
    for (const char* none : {"(null)", "nil", "???", ""}) {
      XtVaSetValues(label, XtNlabel, "before", nullptr);
      DirectSetElement(e, "label", none);
      kz_convert_all(e, zatest::kTable, zatest::kRows);
      XtVaGetValues(label, XtNlabel, &text, nullptr);
      XCHECK(text && std::string(text) == "before");
    }
    DirectSetElement(e, "label", "nil2");
    kz_convert_all(e, zatest::kTable, zatest::kRows);
    XtVaGetValues(label, XtNlabel, &text, nullptr);
    XCHECK(text && std::string(text) == "nil2");
    // The creation options: flags without values are skipped, "-5" is a value.
    zatest_type* c = zatest::Make("zatest", "opts");
    Place(c, "opts");
    zatest::Words o({"-widgets", "-label", "lab", "-notitle", "-value", "-5", "[1,2,3,4]", "-fg", "red", "plain"});
    zaParseCreateArgs(c, o.argc(), o.data());
    XCHECK(c->label && std::string(c->label) == "lab");
    XCHECK(c->value && std::string(c->value) == "-5");
    XCHECK(c->fg && std::string(c->fg) == "red");
    XCHECK_EQ(FgOf(reinterpret_cast<Widget>(c->widget)), Pixel{0xff0000});
  });
}

TEST_F(Converters, TopLevelFormMovesItsShell) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("toplevel");
    Start();
    Widget shell = ZkCreateTopLevelShell("top");
    Widget outer = XtVaCreateManagedWidget("frame", frameWidgetClass, shell, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget middle = XtVaCreateManagedWidget("form", frameWidgetClass, outer, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget inner = XtVaCreateManagedWidget("inner", frameWidgetClass, middle, XtNwidth, 300, XtNheight, 300, nullptr);
    Widget form = XtVaCreateManagedWidget("top", formWidgetClass, inner, XtNwidth, 300, XtNheight, 300, nullptr);
    zatest_type* e = zatest::Make("zatest", "top");
    e->widget = reinterpret_cast<char*>(form);
    XCHECK(zaIsTopLevelForm(e));
    struct Case {
      const char* name;
      const char* value;
      int x, y, w;  // the shell afterwards
      const char* out;
    } cases[] = {
        {"wgeom", "50%", 0, 0, 512, ""},
        {"wgeom", "1", 0, 0, 512, ""},  // 1 or less leaves the width
        {"wgeom", "0", 0, 0, 512, ""},
        {"wgeom", "abc", 0, 0, 200,
         "Cannot convert string 'abc' to geometry specification\nUsing default for the field \n"},
        {"xgeom", "30", 30, 0, 200, ""},
        {"x", "10:button", 1, 0, 200,
         "Cannot convert string '10:button' to geometry specification\nUsing default for the field \n"},
        {"xgeom", "10:", 1, 0, 200, "References not allowed in form geometry spec\nUsing default for the field \n"},
        {"ygeom", "25%", 1, 192, 200, ""},  // 25 % of 768
    };
    for (const Case& c : cases) {
      zatest::Words w({c.name, c.value});
      std::string out = Capture([&] { kz_convert(e, nullptr, 0, w.argc(), w.data()); });
      XCHECK_EQ(out, std::string(c.out));
      XCHECK_EQ(shell->core.x, c.x);
      XCHECK_EQ(shell->core.y, c.y);
      XCHECK_EQ(shell->core.width, c.w);
    }
    // "b" is the background of a top-level form; it has no borders or fg.
    zatest::Words b({"b", "red"});
    kz_convert(e, nullptr, 0, b.argc(), b.data());
    Pixel bg = 0;
    XtVaGetValues(form, "bg", &bg, nullptr);
    XCHECK_EQ(bg, Pixel{0xff0000});
    XCHECK_EQ(zaSpecialSetArg(form, "fg", "red"), 0);
    // XUPDATE reads the shell's geometry.
    zaGetGeom(e);
    XCHECK(e->xgeom && std::string(e->xgeom) == "1");
    XCHECK(e->ygeom && std::string(e->ygeom) == "192");
    XCHECK(e->wgeom && std::string(e->wgeom) == "200");
    XCHECK(e->hgeom && std::string(e->hgeom) == "300");
  });
}

}  // namespace
