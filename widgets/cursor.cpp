// Cursors made once at X start-up from the shipped bitmap files, with the
// standard cursor font when a file is missing.
#include "widgets/cursor.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <string>

#include "shell/script.h"
#include "widgets/zanto.h"

const char* const ZaDefaultCursorFile = "korvale.bmp";
const char* const ZaDragCursorFile = "kordrag.bmp";

namespace {

Cursor DefaultCursor = None;
Cursor DragCursor = None;

// The cursor of a bitmap file drawn through itself as mask, or None when the
// file cannot be read (after saying so).
Cursor CursorFromBitmap(Display* dpy, const std::string& path, XColor* black, XColor* white) {
  unsigned int w = 0, h = 0;
  Pixmap bitmap = None;
  int xhot = -1, yhot = -1;
  if (XReadBitmapFile(dpy, DefaultRootWindow(dpy), path.c_str(), &w, &h, &bitmap, &xhot, &yhot) !=
      BitmapSuccess) {
    std::fprintf(stderr, "Cannot read bitmap file %s\n", path.c_str());
    return None;
  }
  // A file without a hot spot reports -1 for each coordinate.
  unsigned int x = xhot < 0 ? 0u : static_cast<unsigned int>(xhot);
  unsigned int y = yhot < 0 ? 0u : static_cast<unsigned int>(yhot);
  return XCreatePixmapCursor(dpy, bitmap, bitmap, black, white, x, y);
}

}  // namespace

void ZaInitCursor() {
  Display* dpy = ZkDisplay();
  if (dpy == nullptr) return;
  const char* found = FindShippedFile(ZaDefaultCursorFile);
  if (found == nullptr) {
    DefaultCursor = XCreateFontCursor(dpy, 0);
    return;
  }
  std::string default_path = found;  // the next search overwrites the buffer
  Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  XColor white{}, black{};
  white.red = white.green = white.blue = 65535;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(dpy, cmap, &white)) {
    std::fprintf(stderr, "Cannot allocate white color\n");
    return;
  }
  if (!XAllocColor(dpy, cmap, &black)) {
    std::fprintf(stderr, "Cannot allocate black color\n");
    return;
  }
  DefaultCursor = CursorFromBitmap(dpy, default_path, &black, &white);
  if (DefaultCursor == None) {
    DefaultCursor = XCreateFontCursor(dpy, 0);
    return;
  }
  const char* drag = FindShippedFile(ZaDragCursorFile);
  if (drag) DragCursor = CursorFromBitmap(dpy, drag, &black, &white);
  if (DragCursor == None) DragCursor = XCreateFontCursor(dpy, 1);
}

Cursor ZaDefaultCursor() { return DefaultCursor; }
Cursor ZaDragCursor() { return DragCursor; }

void ZaCopyCursor(Display* dpy, Window win) {
  if (dpy && win) XDefineCursor(dpy, win, DragCursor);
}

void ZaRestoreCursor(Display* dpy, Window win) {
  if (dpy && win) XDefineCursor(dpy, win, DefaultCursor);
}
