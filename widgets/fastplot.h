// The FastPlot: a trace of window-pixel points owned by its client, drawn
// as a polyline or as single points inside axes with two movable ticks, a
// title and six labels. The client draws new runs of points and erases old
// ones without a full redraw.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>  // callback

extern WidgetClass fastplotWidgetClass;

#define XtNht "ht"
#define XtNwid "wid"
#define XtNlborder "lborder"
#define XtNrborder "rborder"
#define XtNtborder "tborder"
#define XtNbborder "bborder"
#define XtNnpts "npts"
#define XtNpts "pts"
#define XtNnnewpts "nnewpts"
#define XtNringpts "ringpts"
#define XtNoverlay_flag "overlay_flag"
#define XtNline_flag "line_flag"
#define XtNplotmode "plotmode"
#define XtNreset_flag "reset_flag"
#define XtNcolorptr "colorptr"
#define XtNxval "xval"
#define XtNyval "yval"
#define XtNxaxis_flag "xaxis_flag"
#define XtNyaxis_flag "yaxis_flag"
#ifndef XtNtitle
#define XtNtitle "title"
#endif
#define XtNxtextmax "xtextmax"
#define XtNxtextmid "xtextmid"
#define XtNxtextmin "xtextmin"
#define XtNytextmax "ytextmax"
#define XtNytextmid "ytextmid"
#define XtNytextmin "ytextmin"

// Draws count points of pts from first in the colour *colorptr; in line
// mode a run that does not start at 0 joins the point before it.
void ZaUpdateFastPlot(Widget w, int first, int count);
// The same in the window's background colour.
void ZaUndrawFastPlot(Widget w, int first, int count);
Boolean ZaCvtIntToString(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                         XtPointer* converter_data);
