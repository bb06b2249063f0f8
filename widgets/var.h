// The Var gadget: up to five numbers shown at one place of a draw widget by
// one figure, interpolated between template shapes (each tagged with one
// value per column, a colour-scale index and a text-colour index). Chosen
// columns drive the fill colour, a morph between neighbouring templates,
// offsets along the templates' x, y and z positions, a printed number and
// the text colour.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/templates.h"

extern WidgetClass varObjectClass;

#define XtNvarmode "varmode"
#define XtNnshapes "nshapes"
#define XtNshapeflag "shapeflag"
#define XtNvarShapes "varShapes"
#define XtNvarValues "varValues"
#ifndef XtNcolorscale
#define XtNcolorscale "colorscale"
#endif
#ifndef XtNncols
#define XtNncols "ncols"
#endif
#define XtNvarColorVal "varColorVal"
#define XtNvarMorphVal "varMorphVal"
#define XtNvarXOffsetVal "varXOffsetVal"
#define XtNvarYOffsetVal "varYOffsetVal"
#define XtNvarZOffsetVal "varZOffsetVal"
#define XtNvarTextVal "varTextVal"
#define XtNvarTextColorVal "varTextColorVal"
#define XtNvarLineThicknessVal "varLineThicknessVal"

// Recomputes the figure from the current values and draws it.
void ZaUpdateVar(Widget var);
// Projects the templates again, then draws.
void ZaProjectVar(Widget var);

// "shape", "colorview", "boxview", "fillboxview", "colorboxview" give 1,
// "graph" 2, "surface" 3, "contour" 4.
Boolean ZaCvtStringToVarmode(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                             XtPointer* converter_data);
// The code of a mode name, -1 for none (shared with the View's converter).
int ZaDisplayModeCode(const char* text);
