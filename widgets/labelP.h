// Class and instance records of the Label, for subclasses.
#pragma once

#include "widgets/label.h"
#include "widgets/zacoreP.h"

struct LabelClassPart {
  XtPointer extension;
};
struct LabelClassRec {
  CoreClassPart core_class;
  ZaCoreClassPart zacore_class;
  LabelClassPart label_class;
};
extern LabelClassRec labelClassRec;

struct LabelPart {
  XFontStruct* font;
  String label;  // the widget's own copy
  int justify;
  Dimension internalWidth, internalHeight;
  Boolean resize;
  GC normalGC;
  Position labelX, labelY;
  Dimension labelWidth, labelHeight;
  Dimension labelLength;  // characters of a one-line text; 32767 for several lines
};
struct LabelRec {
  CorePart core;
  ZaCorePart zacore;
  LabelPart label;
};
using LabelWidget = LabelRec*;
