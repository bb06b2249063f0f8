// Template shapes for the tests of the gadgets that borrow Shape gadgets
// (Var, View, Tree): invisible, unclickable shapes over the caller's arrays.
#pragma once

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include "widgets/pix.h"
#include "widgets/shape.h"

namespace tshape {

inline Widget Make(Widget draw, const char* name, double* x, double* y, double* z, int n, int drawmode,
                   Pixel foreground) {
  return XtVaCreateManagedWidget(name, shapeObjectClass, draw, XtNnpts, n, XtNxpts, x, XtNypts, y, XtNzpts, z,
                                 XtNdrawmode, drawmode, XtNforeground, foreground, XtNpixflags,
                                 ZaPIX_VISIBLE_NOT | ZaPIX_CLICKABLE_NOT, nullptr);
}

}  // namespace tshape
