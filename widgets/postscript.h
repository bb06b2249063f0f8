// The PostScript back end of the drawing primitives: one US-letter page
// showing one window, to a file or to the print spooler, colours as grays.
#pragma once

#include <X11/Xlib.h>

// The xps / setpostscript settings; words[0] is the command name. Always 0.
int ZaSetPSparms(int argc, char** argv);
// Opens the output for the window and writes the page set-up; 1 when open.
int PreparePS(Display* dpy, Window win, float scale);
// Ends the page, closes the output, reports write and spooler failures.
void FinishPS();
void PSHeader(XWindowAttributes* attributes, float scale);
float ComputeGray(unsigned long pixel);
void PSSetPixel(Display* dpy, unsigned long pixel);
void PSSetLineWidth(int width);

void XPSDrawLine(Display* dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2);
void XPSDrawLines(Display* dpy, Drawable d, GC gc, XPoint* points, int count);
void XPSDrawPoints(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode);
void XPSDrawSegments(Display* dpy, Drawable d, GC gc, XSegment* segments, int count);
void XPSFillPolygon(Display* dpy, Drawable d, GC gc, XPoint* points, int count);
void XPSFillRectangles(Display* dpy, Drawable d, GC gc, XRectangle* rects, int count);
// An elliptic pie slice as XFillArc fills it; angles in 1/64 degree.
void XPSFillArc(Display* dpy, Drawable d, GC gc, int x, int y, unsigned int w, unsigned int h, int angle1,
                int angle2);
// The font is passed by the caller: a GC's font is not always set, and the
// server cannot be asked for a font the GC does not have.
void XPSDrawString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text);
void XPSDrawImageString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text);

// For tests: whether a page is open, and the settings.
bool PSPageOpen();
struct ZaPSSettings {
  int max_gray, min_gray, inverse, dpi, fileout;
  const char* filename;
};
ZaPSSettings ZaGetPSparms();
