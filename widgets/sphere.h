// The Sphere gadget: a filled disc, the projection of a ball of world radius
// r around the pix position.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass sphereObjectClass;

#define XtNr "r"
