// Class and instance records of the Dialog.
#pragma once

#include "widgets/dialog.h"
#include "widgets/frameP.h"

struct DialogClassPart {
  XtPointer extension;
  XtPointer extension2;
};
struct DialogClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  FrameClassPart frame_class;
  DialogClassPart dialog_class;
};
extern DialogClassRec dialogClassRec;

struct DialogPart {
  XtCallbackList callback;
  String value;  // designates the input field's buffer
  String label;  // the widget's own copy
  XFontStruct* font;
  Widget dialogForm;
  Widget dialogButton;
  Widget dialogText;  // the Framed holding the Text
};
struct DialogRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  FramePart frame;
  DialogPart dialog;
};
using DialogWidget = DialogRec*;
