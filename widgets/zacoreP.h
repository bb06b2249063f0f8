// Class and instance records of ZaCore and ZaComposite, for subclasses.
#pragma once

#include <X11/IntrinsicP.h>  // before the class headers, which rely on it
#include <X11/CompositeP.h>
#include <X11/CoreP.h>

#include "widgets/zacore.h"

struct ZaCoreClassPart {
  XtPointer extension;
};
struct ZaCoreClassRec {
  CoreClassPart core_class;
  ZaCoreClassPart zacore_class;
};
extern ZaCoreClassRec zacoreClassRec;

struct ZaCorePart {
  Pixel fg;
  Pixel bg;
};
struct ZaCoreRec {
  CorePart core;
  ZaCorePart zacore;
};

struct ZaCompositeClassPart {
  XtPointer extension;
};
struct ZaCompositeClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
};
extern ZaCompositeClassRec zacompositeClassRec;

struct ZaCompositePart {
  Pixel fg;
  Pixel bg;
};
struct ZaCompositeRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
};
