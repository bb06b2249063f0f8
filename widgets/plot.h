// The Plot gadget: one data series drawn as a polyline, its data rectangle
// xmin..xmax by ymin..ymax mapped onto a box of wx by wy world units whose
// lower-left corner is the gadget's position. The value arrays belong to
// the caller.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass plotObjectClass;

#define XtNwx "wx"
#define XtNwy "wy"
#ifndef XtNxmin
#define XtNxmin "xmin"
#define XtNxmax "xmax"
#define XtNymin "ymin"
#define XtNymax "ymax"
#endif
#define XtNxminvalue "xminvalue"
#define XtNxmaxvalue "xmaxvalue"
#define XtNyminvalue "yminvalue"
#define XtNymaxvalue "ymaxvalue"
#define XtNfrompts "frompts"
#define XtNtopts "topts"
#ifndef XtNnpts
#define XtNnpts "npts"
#define XtNxpts "xpts"
#define XtNypts "ypts"
#define XtNlinewidth "linewidth"
#define XtNlinestyle "linestyle"
#endif

// The caller has stored the values of points npts..n-1: project and draw
// only those, joined to the last point drawn before.
void ZaAddPtsToPlot(Widget plot, int n);
// The caller's values now lie in xpts, ypts (a table grown by copying, or
// compressed in place) and number npts; points below `unchanged` hold the
// values the gadget projected last, so only the rest are projected anew.
// With unchanged 0 this is setting the three resources.
void ZaMovePlotArrays(Widget plot, double* xpts, double* ypts, int npts, int unchanged);
// The caller has overwritten points 0..npts-1: erase the old trace and draw
// the new one.
void ZaUpdateWavePlot(Widget plot);
