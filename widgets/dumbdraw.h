// DumbDraw: a CoreDraw that looks at a 3-D world along one axis (x, y or z):
// the other two axes span the window, the viewing axis becomes the depth.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/coredraw.h"

extern WidgetClass dumbdrawWidgetClass;

#define XtNaxis "axis"
#define ZaRAxis "Axis"

Boolean ZaCvtStringToAxis(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                          XtPointer* converter_data);
Boolean ZaCvtAxisToString(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                          XtPointer* converter_data);
