// The Form: children placed by one geometry per axis (pixels or percent from
// an edge of the form or of a sibling), with deferrable layout.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/geometry.h"

extern WidgetClass formWidgetClass;

#define XtNautoResize "auto_resize"
#define XtNxGeometry "xGeometry"
#define XtNyGeometry "yGeometry"
#define XtNwGeometry "wGeometry"
#define XtNhGeometry "hGeometry"

void ZaVertSizeForm(Widget form);
void ZaSizeForm(Widget form);
void ZaFormToggleUpdate(Widget form, Boolean on);
void RefigureLocations(Widget form);
