// Draw: a CoreDraw that shows a 3-D world through a 4 x 4 transform: a view
// along x, y or z (upper case with perspective) or an oblique view from the
// view vector (o parallel, p with perspective). Keys rotate, pan and zoom.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/coredraw.h"

extern WidgetClass drawWidgetClass;

#define XtNtransform "transform"
#define XtNperspective "perspective"
#define XtNrv "rv"
#define XtNrz "rz"
#define XtNvx "vx"
#define XtNvy "vy"
#define XtNvz "vz"
#define XtNmatrix "matrix"
#define ZaRTransform "Transform"

// Rebuilds the matrix from the mode letter; 0 (matrix untouched) for a
// letter that is no mode.
int LoadTransfMatrix(Widget draw);

Boolean ZaCvtStringToTransform(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                               XtPointer* converter_data);
Boolean ZaCvtTransformToString(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                               XtPointer* converter_data);

double ZaLength(const float* v);
double ZaVLength(double x, double y, double z);
void ZaVNormalize(float* x, float* y, float* z);
// The unit vector along a x b into (x, y, z), or (0, 0, 1) when a x b is 0;
// answers the length of a x b.
double ZaUnitCross(float* x, float* y, float* z, double a0, double a1, double a2, double b0, double b1, double b2);
