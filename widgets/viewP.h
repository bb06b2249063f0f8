// Class and instance records of the View gadget.
#pragma once

#include "widgets/pixP.h"
#include "widgets/view.h"

struct ViewClassPart {
  XtPointer extension;
};
struct ViewClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  ViewClassPart view_class;
};
extern ViewClassRec viewClassRec;

// How one point was last drawn, so that it can be erased alone.
struct ZaViewDrawn {
  float fraction;  // morph fraction
  float x, y;      // position relative to the projected world origin
  float text;      // the value printed
};

struct ZaViewScratch;  // templates as last projected, projection scratch

struct ViewPart {
  // resources; the arrays belong to the caller
  varShape* varShapes;
  int nshapes;
  int shapeflag;
  float** viewValues;  // five columns, each indexed by point
  int viewmode;
  Pixel* colorscale;
  int ncols;
  int viewColorVal, viewMorphVal, viewXOffsetVal, viewYOffsetVal, viewZOffsetVal;
  int viewTextVal, viewTextColorVal, viewLineThicknessVal;
  // the gadget's own
  Pixel background;
  int npts;  // the drawing list of the point being drawn
  int drawmode;
  char* text;  // 50 bytes
  Pixel textcolor;
  int textmode;
  XFontStruct* textfont;
  XPoint* points;
  int allocated_pts;
  GC textgc;
  double *xpts, *ypts, *zpts;  // resources
  ZaViewDrawn* drawnstate;
  int ncoords;         // resource: number of points
  int allocated_coords;  // room in drawnstate and coordpts
  XPoint* coordpts;    // projected points relative to the projected origin
  ZaViewScratch* scratch;
};
struct ViewRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  ViewPart view;
};
using ViewObject = ViewRec*;
