// Class and instance records of the Button.
#pragma once

#include "widgets/button.h"
#include "widgets/zacoreP.h"

struct ButtonClassPart {
  XtPointer extension;
};
// The parts run from the base class down to the Button's own, since Xt reads the leading part
// through a plain WidgetClass pointer.
struct ButtonClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  ButtonClassPart button_class;
};
extern ButtonClassRec buttonClassRec;

struct ButtonPart {
  int type;
  Boolean state;
  String onlabel;
  Pixel onbg, onfg;
  XFontStruct* onfont;
  String offlabel;
  Pixel offbg, offfg;
  XFontStruct* offfont;
  XtCallbackList callback;
  String radiodata;
  Widget radiogroup;
  Widget onWidget, offWidget;
};
// The parts must stand in the same order as in ButtonClassRec, so superclass code finds its fields
// at its own offsets.
struct ButtonRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  ButtonPart button;
};
using ButtonWidget = ButtonRec*;
