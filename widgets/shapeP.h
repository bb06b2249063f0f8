// Class and instance records of the Shape gadget, for the gadgets that
// borrow shapes as outlines.
#pragma once

#include "widgets/pixP.h"
#include "widgets/shape.h"

struct ShapeClassPart {
  XtPointer extension;
};
struct ShapeClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  ShapeClassPart shape_class;
};
extern ShapeClassRec shapeClassRec;

// A projected point that fell nowhere (a coordinate that is not a number,
// or an empty range): not drawn, and a polyline breaks there.
constexpr short ZaSHAPE_GAP = -32768;

struct ShapePart {
  int drawmode;
  int npts;
  double *xpts, *ypts, *zpts;  // owned by the caller
  int linewidth;               // pixels
  int linestyle, capstyle, joinstyle;
  char* text;  // private copy, "" when none
  Pixel textcolor;
  int textmode;
  XFontStruct* textfont;
  XPoint* pts;  // projected points
  int allocated_pts;
  GC textgc;
};
struct ShapeRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  ShapePart shape;
};
using ShapeObject = ShapeRec*;
