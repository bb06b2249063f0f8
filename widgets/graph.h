// Graph: the draw widget of live two-dimensional plots with axes. Its
// window shows the world frame -0.2..1.2 by -0.2..1.2; the unit square in
// it is the plotting area, onto which the data rectangle gxmin..gxmax by
// gymin..gymax is mapped. Children 0 and 1 are the axes ("x_axis",
// "y_axis"); every further Plot child is a trace.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass graphWidgetClass;

#define XtNgxmin "gxmin"
#define XtNgxmax "gxmax"
#define XtNgymin "gymin"
#define XtNgymax "gymax"
#define XtNxoffset "xoffset"
#define XtNyoffset "yoffset"
#ifndef XtNtitle
#define XtNtitle "title"
#endif
#define XtNxlabel "xlabel"
#define XtNylabel "ylabel"
#define XtNxunits "xunits"
#define XtNyunits "yunits"

// Pushes the data rectangle into every plot (children 2 on), the k-th
// shifted by k offsets. The two flags are not used.
void ZaUpdatePlotAxes(Widget graph, int x_changed, int y_changed);
