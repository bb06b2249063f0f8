// Input for the widget tests through the XTest extension: the pointer moved
// over a window, clicks, typed keys; and the event pump that lets the
// widgets answer.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "widgets/zanto.h"

namespace xinput {

// Lets the server and the widgets settle: round trips with dispatch between.
inline void Pump(int rounds = 20) {
  Display* dpy = ZkDisplay();
  for (int i = 0; i < rounds; i++) {
    XSync(dpy, False);
    ZkEventLoop();
  }
}

inline void MoveTo(Window win, int x, int y) {
  Display* dpy = ZkDisplay();
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, 0);
  Pump();
}

inline void Button(unsigned int button, bool down) {
  XTestFakeButtonEvent(ZkDisplay(), button, down ? True : False, 0);
  Pump();
}

inline void Click(Window win, int x, int y, unsigned int button) {
  MoveTo(win, x, y);
  Button(button, true);
  Button(button, false);
}

inline void Key(KeySym keysym, bool down) {
  Display* dpy = ZkDisplay();
  XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, keysym), down ? True : False, 0);
  Pump(4);
}

// One key, with Control held when ctrl is set.
inline void Tap(KeySym keysym, bool ctrl = false) {
  if (ctrl) Key(XK_Control_L, true);
  Key(keysym, true);
  Key(keysym, false);
  if (ctrl) Key(XK_Control_L, false);
}

// One key by its keysym, with Shift held when the keysym is on the key's
// shifted level (less, greater, capitals).
inline void TapSym(KeySym keysym) {
  Display* dpy = ZkDisplay();
  KeyCode code = XKeysymToKeycode(dpy, keysym);
  bool shift = XkbKeycodeToKeysym(dpy, code, 0, 0) != keysym && XkbKeycodeToKeysym(dpy, code, 0, 1) == keysym;
  if (shift) Key(XK_Shift_L, true);
  XTestFakeKeyEvent(dpy, code, True, 0);
  Pump(4);
  XTestFakeKeyEvent(dpy, code, False, 0);
  Pump(4);
  if (shift) Key(XK_Shift_L, false);
}

// Lower-case letters, digits and blanks: one key each, no shift.
inline void Type(const std::string& text) {
  for (char c : text) Tap(static_cast<KeySym>(static_cast<unsigned char>(c)));
}

}  // namespace xinput

namespace xinput {
// With KORVALE_WIDGET_SHOTS naming a directory, a picture of the window as
// NAME.png there, to look at while working on a widget; otherwise nothing.
inline void Shot(Widget w, const char* name) {
  const char* dir = std::getenv("KORVALE_WIDGET_SHOTS");
  if (!dir) return;
  Pump();
  std::string cmd = "DISPLAY=" + std::string(DisplayString(ZkDisplay())) + " xwd -id " +
                    std::to_string(XtWindow(w)) + " -silent | convert xwd:- " + dir + "/" + name + ".png";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "no picture of %s\n", name);
}
}  // namespace xinput
