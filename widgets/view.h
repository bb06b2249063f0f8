// The View gadget: many numbers shown at once in a draw widget. At every
// point of a list it draws one figure interpolated between template shapes
// by up to five value columns (colour, morph, x/y/z offsets, printed value,
// text colour), erasing each point's old figure only when its shape, place
// or text changes. A click reports the index of the nearest point.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/templates.h"

extern WidgetClass viewObjectClass;

#define XtNviewmode "viewmode"
#define XtNviewValues "viewValues"
#define XtNviewColorVal "viewColorVal"
#define XtNviewMorphVal "viewMorphVal"
#define XtNviewXOffsetVal "viewXOffsetVal"
#define XtNviewYOffsetVal "viewYOffsetVal"
#define XtNviewZOffsetVal "viewZOffsetVal"
#define XtNviewTextVal "viewTextVal"
#define XtNviewTextColorVal "viewTextColorVal"
#define XtNviewLineThicknessVal "viewLineThicknessVal"
#ifndef XtNncoords
#define XtNncoords "ncoords"
#endif

// Redraws every point with the current projection after new values.
void ZaUpdateView(Widget view);
// Projects the points and templates again, then redraws.
void ZaProjectView(Widget view);

Boolean ZaCvtStringToViewmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                              XtPointer* converter_data);
