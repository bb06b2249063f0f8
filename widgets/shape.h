// The Shape gadget: a list of points drawn as a polyline, segments, points,
// arrows, filled rectangles or a filled polygon, with an optional text on
// its position. The three coordinate arrays belong to the caller.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass shapeObjectClass;

#define XtNdrawmode "drawmode"
#define XtNnpts "npts"
#define XtNxpts "xpts"
#define XtNypts "ypts"
#define XtNzpts "zpts"
#define XtNlinewidth "linewidth"
#define XtNlinestyle "linestyle"
#define XtNcapstyle "capstyle"
#define XtNjoinstyle "joinstyle"
#define XtNtext "text"
#define XtNtextcolor "textcolor"
#define XtNtextmode "textmode"
#define XtNtextfont "textfont"

// Figure kinds of drawmode.
enum : int {
  ZaSHAPE_LINES = 0,
  ZaSHAPE_SEGMENTS = 1,
  ZaSHAPE_POINTS = 2,
  ZaSHAPE_RECTS = 3,
  ZaSHAPE_ARROWS = 4,
  ZaSHAPE_FILL_RECTS = 5,
  ZaSHAPE_FILL_POLY = 6,
};
// textmode: drawn, drawn on a filled background, not drawn.
enum : int { ZaTEXT_DRAW = 0, ZaTEXT_FILL = 1, ZaTEXT_NODRAW = 2 };

Boolean ZaCvtStringToDrawmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* data);
Boolean ZaCvtStringToLinestyle(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                               XtPointer* data);
Boolean ZaCvtStringToCapstyle(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* data);
Boolean ZaCvtStringToJoinstyle(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                               XtPointer* data);
Boolean ZaCvtStringToTextmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* data);
