// The text editor element driven through its widget on a virtual X server:
// typed characters reach the element as key reports, so that PROCESS keeps
// the first 498 characters and a dump writes the typed text as an xtextload
// command. Expected dump texts are written out by hand from the format: one
// quoted word a line, quotes after a backslash, continuation backslashes.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/widg/widg_struct.h"
#include "tests/unit/widgets/xinput.h"
#include "widgets/text.h"
#include "widgets/textP.h"

namespace {

using xtest::InChild;
using zatest::Capture;

using zatest::Do;

xtext_type* Xtext(const char* path) { return static_cast<xtext_type*>(GetElement(path)); }
Widget WidgetOf(const char* path) {
  xtext_type* t = Xtext(path);
  return t ? reinterpret_cast<Widget>(t->widget) : nullptr;
}

// Types one key into the text widget as its translations would.
void Type(Widget w, KeySym sym, unsigned int state = 0) {
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = XtDisplay(w);
  ev.xkey.window = XtWindow(w);
  ev.xkey.keycode = XKeysymToKeycode(XtDisplay(w), sym);
  ev.xkey.state = state;
  if (sym == XK_Return)
    XtCallActionProc(w, "self-insert-return-command", &ev, nullptr, 0);
  else
    XtCallActionProc(w, "self-insert-command", &ev, nullptr, 0);
}

// The element's DUMP with one word, written to a file and read back.
std::string DumpText(const char* path, const char* phase) {
  FILE* f = std::tmpfile();
  char word[16];
  std::snprintf(word, sizeof word, "%s", phase);
  char* argv[] = {word, nullptr};
  Action dump{const_cast<char*>("DUMP"), DUMP, f, 1, argv, nullptr};
  CallActionFunc(GetElement(path), &dump);
  std::rewind(f);
  std::string text;
  int c;
  while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

struct TextEditor : xtest::OnXvfb {};

TEST_F(TextEditor, TypingIsKeptAndDumped) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("typing");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f"});
    Do({"create", "xtext", "/f/t"});
    Widget w = WidgetOf("/f/t");
    XCHECK(w != nullptr);
    if (!w) return;
    // A fresh editor has reported nothing: no text of its own in a dump.
    XCHECK(Xtext("/f/t")->hiddentext == nullptr);
    XCHECK_EQ(DumpText("/f/t", "post"), "");
    // Not editable until the field says so.
    Type(w, XK_a);
    XCHECK_EQ(std::string(ZaGetTextValue(w)), "");
    Do({"setfield", "/f/t", "editable", "1"});
    for (KeySym k : {XK_a, XK_quotedbl, XK_b, XK_backslash, XK_Return, XK_c, XK_Return})
      Type(w, k, k == XK_quotedbl ? ShiftMask : 0);
    XCHECK_EQ(std::string(ZaGetTextValue(w)), "a\"b\\\nc\n");
    XCHECK(Xtext("/f/t")->hiddentext == ZaGetTextValue(w));
    Do({"call", "/f/t", "PROCESS"});
    XCHECK_EQ(std::string(Xtext("/f/t")->initialtext), "a\"b\\\nc\n");
    // pre writes nothing; post the command, the trailing backslash outside
    // the quotes, and an empty last line for the final newline
    XCHECK_EQ(DumpText("/f/t", "pre"), "");
    XCHECK_EQ(DumpText("/f/t", "post"),
              "xtextload /f/t \\\n"
              "\"a\\\"b\"{chr 92} \\\n"
              "\"c\" \\\n"
              "\"\"\n");
    // What that dump runs gives the same text back.
    std::string dump = DumpText("/f/t", "post");
    Do({"xtextload", "/f/t", "x"});
    XCHECK_EQ(std::string(ZaGetTextValue(w)), "x");
    zatest::RunText(dump);
    XCHECK_EQ(std::string(ZaGetTextValue(w)), "a\"b\\\nc\n");
  });
}

TEST_F(TextEditor, InitialTextKeepsTheFirst498) {
  InChild(server.display(), [] {
    xtest::CaptureOutput("initial");
    zatest::EnsureStarted();
    Do({"create", "xform", "/f"});
    Do({"create", "xtext", "/f/t"});
    std::string text;
    for (int i = 0; i < 600; i++) text.push_back(static_cast<char>('a' + i % 26));
    Do({"setfield", "/f/t", "initialtext", text});
    xtext_type* t = Xtext("/f/t");
    XCHECK_EQ(std::string(ZaGetTextValue(WidgetOf("/f/t"))), text);
    XCHECK_EQ(std::string(t->initialtext), text.substr(0, 498));
    XCHECK(t->initialtext[498] == '\0' && t->initialtext[499] == '\0');
    // getfield gives the kept text (as far as the shell shows long values),
    // never a missing string; a step keeps the same 498 from the widget.
    auto shown = [] {
      ScriptValue v = zatest::Run({"getfield", "/f/t", "initialtext"});
      std::string s = v.type == ScriptValue::STR && v.value.r_str ? v.value.r_str : "(no string)";
      FreeScriptValue(&v);
      return s;
    };
    std::string before = shown();
    XCHECK(before.size() >= 390);
    XCHECK_EQ(before.substr(0, 390), text.substr(0, 390));
    Action process{const_cast<char*>("PROCESS"), PROCESS, nullptr, 0, nullptr, nullptr};
    CallActionFunc(t, &process);
    XCHECK_EQ(std::string(t->initialtext), text.substr(0, 498));
    XCHECK_EQ(shown(), before);
    // a copy is refused and leaves the source as it was
    Capture([] { Do({"copy", "/f/t", "/f/t2"}); });
    ElementReaper();
    XCHECK(GetElement("/f/t2") == nullptr);
    XCHECK_EQ(std::string(ZaGetTextValue(WidgetOf("/f/t"))), text);
    XCHECK_EQ(std::string(t->initialtext), text.substr(0, 498));
    // an xtext outside any form is not made
    std::string err;
    Capture([] { Do({"create", "xtext", "/loose"}); }, &err);
    XCHECK(GetElement("/loose") == nullptr);
    XCHECK(err.find("Zanto: Xtext: At least one ancestor must be an xform") != std::string::npos);
    zatest::Remove(GetElement("/f"));
    XCHECK(GetElement("/f/t") == nullptr);
  });
}

// A file with one line of 262,000 characters and thousands more: the text
// draws what its window shows and nothing else, with no X error. Line k's
// baseline lies at first + k * line; as a 16-bit window coordinate a
// baseline past 65536 would land in the window again, so the lines that
// would land there hold a W and all others are empty.
TEST_F(TextEditor, VeryLongLinesDrawOnlyWhatShows) {
  InChild(server.display(), [] {
    zatest::StartChild("longlines", zatest::kCountXErrors);
    Do({"create", "xform", "/f", "[0,0,400,400]"});
    Do({"create", "xtext", "/f/t"});
    Do({"xshow", "/f"});
    xinput::Pump();
    Widget w = WidgetOf("/f/t");
    XCHECK(w != nullptr);
    if (!w) return;
    TextWidget tw = reinterpret_cast<TextWidget>(w);
    XFontStruct* font = tw->label.font;
    int line = font->max_bounds.ascent + font->max_bounds.descent;
    int first = tw->label.labelY + font->max_bounds.ascent;
    int height = w->core.height, width = w->core.width;
    std::string text(262000, 'W');
    for (int k = 1; first + k * line < 65536 + 2 * height; k++) {
      int baseline = first + k * line;
      int wrapped = static_cast<short>(baseline);
      text += '\n';
      if (baseline > 32767 && wrapped >= 0 && wrapped < height + font->max_bounds.ascent) text += 'W';
    }
    xtest::WriteFile("long.txt", text);
    char here[4096];
    XCHECK(getcwd(here, sizeof here) != nullptr);
    Do({"setfield", "/f/t", "filename", std::string(here) + "/long.txt"});
    xinput::Pump();
    XCHECK_EQ(static_cast<int>(std::string(ZaGetTextValue(w)).size()), static_cast<int>(text.size()));
    XCHECK_EQ(zatest::XErrors(), 0);
    Display* dpy = XtDisplay(w);
    XImage* im = XGetImage(dpy, XtWindow(w), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                           AllPlanes, ZPixmap);
    unsigned long ink = BlackPixel(dpy, 0);
    auto inked = [&](int x0, int x1, int y0, int y1) {
      int n = 0;
      for (int y = std::max(0, y0); y < std::min(height, y1); y++)
        for (int x = x0; x < x1; x++)
          if (XGetPixel(im, x, y) == ink) n++;
      return n;
    };
    // The long line reaches the right edge; below it the window stays empty.
    XCHECK(inked(width - 30, width - 5, first - font->max_bounds.ascent, first + 1) > 0);
    XCHECK_EQ(inked(30, width - 5, first + line, height - 5), 0);
    XDestroyImage(im);
    // Loaded at creation, the text shows when its window first appears.
    Do({"create", "xform", "/g", "[500,0,400,400]"});
    Do({"create", "xtext", "/g/t", "-filename", std::string(here) + "/long.txt"});
    Do({"xshow", "/g"});
    xinput::Pump();
    Widget g = WidgetOf("/g/t");
    XCHECK(g != nullptr);
    if (!g) return;
    im = XGetImage(dpy, XtWindow(g), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                   ZPixmap);
    XCHECK(inked(width - 30, width - 5, first - font->max_bounds.ascent, first + 1) > 0);
    XDestroyImage(im);
    XCHECK_EQ(zatest::XErrors(), 0);
  });
}

}  // namespace
