// Class and instance records of the Frame and the Framed, for subclasses.
#pragma once

#include "widgets/frame.h"
#include "widgets/zacoreP.h"

struct FrameClassPart {
  XtPointer extension;
};
struct FrameClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  FrameClassPart frame_class;
};
extern FrameClassRec frameClassRec;

struct FramePart {
  int elevation;
  Pixel highlight;
  Pixel shadow;
  Pixel baseColor;  // the border colour at creation: the flat edges
  GC flatGC, highlightGC, shadowGC;
  Dimension frameWidth;  // the bevel, taken over from the border width
};
struct FrameRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  FramePart frame;
};
using FrameWidget = FrameRec*;

struct FramedClassPart {
  XtPointer extension;
  XtPointer extension2;
};
struct FramedClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  FrameClassPart frame_class;
  FramedClassPart framed_class;
};
extern FramedClassRec framedClassRec;

struct FramedPart {
  WidgetClass childClass;
};
struct FramedRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  FramePart frame;
  FramedPart framed;
};
using FramedWidget = FramedRec*;
