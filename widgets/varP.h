// Class and instance records of the Var gadget.
#pragma once

#include "widgets/pixP.h"
#include "widgets/var.h"

struct VarClassPart {
  XtPointer extension;
};
struct VarClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  VarClassPart var_class;
};
extern VarClassRec varClassRec;

struct ZaVarTemplates;  // the templates as last projected

struct VarPart {
  // resources; the arrays belong to the caller
  varShape* varShapes;
  int nshapes;
  int shapeflag;
  double* varValues;  // five values
  int varmode;
  Pixel* colorscale;
  int ncols;
  int varColorVal, varMorphVal, varXOffsetVal, varYOffsetVal, varZOffsetVal;
  int varTextVal, varTextColorVal, varLineThicknessVal;
  // the gadget's own
  Pixel background;  // of the draw, to erase with
  int npts;          // the current figure
  int drawmode;
  char* text;  // 50 bytes
  Pixel textcolor;
  int textmode;
  XFontStruct* textfont;
  XPoint* points;
  int allocated_pts;
  GC textgc;
  ZaVarTemplates* templates;
};
struct VarRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  VarPart var;
};
using VarObject = VarRec*;
