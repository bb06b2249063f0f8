// The drawing primitives every gadget and the graph use: on the X display
// or, while printing, as PostScript.
#pragma once

#include <X11/Xlib.h>

// 0 draws on the display, 1 writes PostScript, anything else draws nothing.
extern int ZaOutputMode;

int ZaSetPostscript(Display* dpy, Window win);
void ZaSetX();

void ZaDrawLine(Display* dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2);
void ZaDrawLines(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode);
void ZaDrawPoints(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode);
void ZaDrawSegments(Display* dpy, Drawable d, GC gc, XSegment* segments, int count);
void ZaFillPolygon(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode);
void ZaFillRectangles(Display* dpy, Drawable d, GC gc, XRectangle* rects, int count);
void ZaFillArc(Display* dpy, Drawable d, GC gc, int x, int y, unsigned int w, unsigned int h, int angle1,
               int angle2);
void ZaDrawCenteredString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                          int length);
void ZaFillCenteredString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                          int length);
void ZaDrawRtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length);
void ZaFillRtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length);
void ZaDrawLtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length);
void ZaDrawVertString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                      int length);

// The run of text[0..length) drawn from column x that falls within the
// columns [left, right): its first character's index goes to *first and
// that character's column to *at; the count is returned (0 when nothing
// shows). Without a font every character counts one column.
int ZaVisibleChars(XFontStruct* font, int x, const char* text, int length, int left, int right, int* first,
                   int* at);
// XDrawString (or XDrawImageString) of only the characters that show in the
// columns [left, right), so that a very long line makes one short request.
void ZaDrawVisibleString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                         int length, int left, int right, bool image = false);
