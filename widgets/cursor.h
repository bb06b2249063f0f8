// The two pointer cursors of the widget set: the default one of every draw
// window and the one shown while a gadget is dragged.
#pragma once

#include <X11/Xlib.h>

extern const char* const ZaDefaultCursorFile;  // "korvale.bmp"
extern const char* const ZaDragCursorFile;     // "kordrag.bmp"

void ZaInitCursor();
Cursor ZaDefaultCursor();
Cursor ZaDragCursor();
void ZaCopyCursor(Display* dpy, Window win);
void ZaRestoreCursor(Display* dpy, Window win);
