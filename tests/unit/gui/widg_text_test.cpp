// The text editor element driven through its widget on a virtual X server:
// typed characters reach the element as key reports, so that PROCESS keeps
// the first 498 characters and a dump writes the typed text as an xtextload
// command. Expected dump texts are written out by hand from the format: one
// quoted word a line, quotes after a backslash, continuation backslashes.
#include "tests/unit/gui/za_fixture.h"

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>

#include "gui/widg/widg_struct.h"
#include "widgets/text.h"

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

}  // namespace
