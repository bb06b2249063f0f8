// Class and instance records of DumbDraw.
#pragma once

#include "widgets/coredrawP.h"
#include "widgets/dumbdraw.h"

struct DumbDrawClassPart {
  XtPointer extension;
};
struct DumbDrawClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  CoreDrawClassPart coredraw_class;
  DumbDrawClassPart dumbdraw_class;
};
extern DumbDrawClassRec dumbdrawClassRec;

struct DumbDrawPart {
  char axis;  // the viewing axis: 'x', 'y' or 'z'
  float zmin, zmax;
};
struct DumbDrawRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  CoreDrawPart coredraw;
  DumbDrawPart dumbdraw;
};
using DumbDrawWidget = DumbDrawRec*;
