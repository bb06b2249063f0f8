// The Label: a text of one or more lines in one font and colour.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>  // justify, internalWidth, internalHeight, resize

extern WidgetClass labelWidgetClass;

#define ZaRJustify "ZaJustify"

enum { ZaJUSTIFY_CENTER = 0, ZaJUSTIFY_LEFT = 1, ZaJUSTIFY_RIGHT = 2 };

// Measure the text again after it changed in place, resize and redraw.
void Recalculate(Widget label);
// As Recalculate; a width or height of 0 or more fixes that axis.
void RecalculateOveride(Widget label, int width, int height);
