// The Frame: one child inside a flat, raised or sunken bevel; the Framed: a
// Frame that makes its own child and passes every setting on to it.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

extern WidgetClass frameWidgetClass;
extern WidgetClass framedWidgetClass;

#define XtNelevation "elevation"
#ifndef XtNhighlight
#define XtNhighlight "highlight"
#endif
#define XtNshadow "shadow"
#define XtNchildClass "childClass"
#define ZaRFrameElevation "ZaFrameElevation"

enum { ZaELEVATION_FLAT = 0, ZaELEVATION_RAISED = 1, ZaELEVATION_INSET = 2 };

// The colour resources highlight and shadow hold this until given.
constexpr Pixel ZaPIXEL_NOT_GIVEN = 0x3fffffff;

// The Framed widget's one child.
Widget ZaGetFramedChild(Widget framed);
// The first child of a composite with children, else nullptr.
Widget ZaChild(Widget w);
