// Shared set-up of the interface library's tests: the kernel with its
// libraries, and two test element types built on the library's routines as
// the real graphical types are: "zatest" (class widget) and "zagadget"
// (class gadget). Their handler pushes SET through kz_convert, reads XUPDATE
// back with zk_convert and runs its script for every other action, logging
// the actions it receives.
#pragma once

#include "tests/unit/widgets/xserver.h"  // gtest before the X headers

#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/za.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/errors.h"
#include "shell/interp.h"
#include "shell/script.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "tests/unit/gui/za_test_struct.h"
#include "widgets/coredrawP.h"
#include "widgets/zanto.h"
#include "zatest_info.h"

namespace zatest {

inline std::vector<std::string>& ActionLog() {
  static std::vector<std::string> log;
  return log;
}

// The test types' resource table: their label goes to the widget's "label".
inline const KZconvert kTable[] = {{"label", "label"}};
constexpr int kRows = 1;

inline int Handler(Element* element, Action* action) {
  auto* t = reinterpret_cast<zatest_type*>(element);
  ActionLog().push_back(action->name ? action->name : "?");
  switch (action->type) {
    case CREATE:
      return 1;
    case DELETE:
      return 0;
    case SET:
      if (action->argc < 2) return 0;
      kz_convert(element, kTable, kRows, action->argc, action->argv);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kTable, kRows, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, t->script, t->value ? t->value : "");
      return 0;
  }
}

inline const char* const kInterfaceActions[] = {
    "B1DOWN", "B2DOWN", "B3DOWN", "ANYBDOWN", "B1UP",    "B2UP",   "B3UP",         "ANYBUP",    "B1DOUBLE",
    "B1MOVE", "B2MOVE", "NOBMOVE", "ANYBMOVE", "B1ENTER", "B2ENTER", "B1LEAVE",    "NOBLEAVE",  "KEYPRESS",
    "ZADRAG", "ZADROP", "ZAWASDROPPED", "ZACOMMAND"};

inline void RegisterTypes() {
  DATA_zatest();
  const ObjectRow rows[] = {
      {OBJECT_ROW("zatest", zatest_type, Handler), {"widget"}, {{"CREATE"}, {"SET"}, {"DELETE"}, {"XUPDATE"}}, {}},
      {OBJECT_ROW("zagadget", zatest_type, Handler), {"gadget"}, {{"CREATE"}, {"SET"}, {"DELETE"}, {"XUPDATE"}}, {}},
  };
  RegisterObjectTable(rows);
  for (const char* type : {"zatest", "zagadget"})
    for (const char* a : kInterfaceActions)
      AddActionToObject(GetObject(type), a, reinterpret_cast<void*>(ToPFI(&Handler)), 0);
}

// The kernel, the libraries (the interface library opens the display when
// DISPLAY names one) and the test types, once per process.
inline void EnsureStarted() {
  static bool done = false;
  if (done) return;
  done = true;
  SetSilent(2);
  HashInit();
  STARTUP_shell();
  SetUpFuncTable();
  SimStartup();
  LOAD_LIBRARIES();
  RegisterTypes();
}

inline zatest_type* Make(const char* type, const char* name, Element* parent = nullptr) {
  Element* e = Create(type, name, parent ? parent : RootElement(), nullptr, 0);
  if (e) ElementHashPutTree(e);
  return reinterpret_cast<zatest_type*>(e);
}

inline void Remove(Element* e) {
  if (!e) return;
  DeleteElement(e);
  ElementReaper();
}

// One descriptor sent to a temporary file for a while (gtest's own capture
// cannot be used inside the children of death tests).
struct FdCapture {
  int fd;
  int saved = -1;
  FILE* file = nullptr;
  explicit FdCapture(int which) : fd(which) {
    std::fflush(nullptr);
    file = std::tmpfile();
    saved = dup(fd);
    if (file) dup2(fileno(file), fd);
  }
  std::string Stop() {
    std::fflush(nullptr);
    if (saved >= 0) {
      dup2(saved, fd);
      close(saved);
      saved = -1;
    }
    std::string text;
    if (file) {
      std::rewind(file);
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
      std::fclose(file);
      file = nullptr;
    }
    return text;
  }
  ~FdCapture() { Stop(); }
};

// Runs f with standard output and error captured; returns what it printed.
template <class F>
std::string Capture(F f, std::string* err = nullptr) {
  FdCapture out(1), error(2);
  try {
    f();
  } catch (const TopLevelReturn&) {
  }
  std::string e = error.Stop();
  if (err) *err = e;
  return out.Stop();
}

// Words of a command line, with a vector of pointers into them.
struct Words {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit Words(std::vector<std::string> w) : words(std::move(w)) {
    for (auto& s : words) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
  char** data() { return argv.data(); }
};

// Parses and runs script text as a file script (function definitions ...).
inline void RunText(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  ParseInit();
  SetScript(nullptr, f, 0, nullptr, 0);
  Interpreter();
}

inline ScriptValue Run(std::vector<std::string> words) {
  Words w(std::move(words));
  ResetErrors();
  return ExecuteCommand(w.argc(), w.data());
}

// One command line run for its effect, its value dropped.
// The widget of the element at path (null when there is none).
inline Widget ElementWidget(const char* path) {
  Element* e = GetElement(path);
  return e ? zaElementWidget(e) : nullptr;
}

inline void Do(std::vector<std::string> words) {
  ScriptValue v = Run(std::move(words));
  FreeScriptValue(&v);
}

// The X errors a child body had, counted by CountXError instead of ending
// the process.
inline int& XErrors() {
  static int n = 0;
  return n;
}
inline int CountXError(Display*, XErrorEvent*) {
  XErrors()++;
  return 0;
}

// How a child body starts: kCountXErrors counts X errors in XErrors();
// kShippedStartup finds the startup scripts and colour scales of the source
// tree by SIMPATH.
enum StartFlags { kCountXErrors = 1, kShippedStartup = 2 };

// The start of a child body: its output to TAG.out and TAG.err, the kernel
// and libraries started (the display opened), as `flags` ask.
inline void StartChild(const char* tag, int flags) {
  if (flags & kShippedStartup) setenv("SIMPATH", (xtest::SourceDir() + "/startup").c_str(), 1);
  xtest::CaptureOutput(tag);
  EnsureStarted();
  if (flags & kCountXErrors) XSetErrorHandler(CountXError);
}

// The pixel value of the window of w at (x, y), ~0 when it cannot be read.
inline unsigned long PixelAt(Widget w, int x, int y) {
  XImage* im = XGetImage(XtDisplay(w), XtWindow(w), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!im) return ~0ul;
  unsigned long v = XGetPixel(im, 0, 0);
  XDestroyImage(im);
  return v;
}

struct Point {
  int x, y;
};
// Where the draw widget's own world-to-pixel transform puts (x, y, 0).
inline Point ToPixel(Widget draw, double x, double y) {
  int px = 0, py = 0, pz = 0;
  DrawClass(draw)->coredraw_class.transform_point(draw, x, y, 0, &px, &py, &pz);
  return {px, py};
}

// The window's pixels, row by row, once the server and the widgets settled.
inline std::vector<unsigned long> Picture(Widget w) {
  std::vector<unsigned long> px;
  if (!w || !XtIsRealized(w)) return px;
  for (int i = 0; i < 20; i++) {
    XSync(XtDisplay(w), False);
    ZkEventLoop();
  }
  int width = w->core.width, height = w->core.height;
  XImage* im = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!im) return px;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) px.push_back(XGetPixel(im, x, y));
  XDestroyImage(im);
  return px;
}

// How many pixels two pictures of one window differ in; -1 for pictures
// of different sizes.
inline int Differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
  return n;
}

}  // namespace zatest
