// Class, instance and constraint records of the Form, for subclasses.
#pragma once

#include <X11/IntrinsicP.h>  // before the class headers, which rely on it
#include <X11/CompositeP.h>
#include <X11/ConstrainP.h>
#include <X11/CoreP.h>

#include "widgets/form.h"

using ZaFormLayoutProc = void (*)(Widget form, Dimension width, Dimension height);
// A subclass leaves its layout slot at this marker to use the Form's.
#define XtInheritLayout (reinterpret_cast<ZaFormLayoutProc>(_XtInherit))

struct FormClassPart {
  ZaFormLayoutProc layout;
};
struct FormClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ConstraintClassPart constraint_class;
  FormClassPart form_class;
};
extern FormClassRec formClassRec;

struct FormPart {
  int auto_resize;
  Pixel bg;
  int defer_layout;
  Boolean layout_pending;
  XtCallbackList callback;
};
struct FormRec {
  CorePart core;
  CompositePart composite;
  ConstraintPart constraint;
  FormPart form;
};
using FormWidget = FormRec*;

// Markers of the layout fields.
constexpr int ZaLAYOUT_NOT_COMPUTED = 32767;
constexpr int ZaLAYOUT_IN_PROGRESS = 32766;
constexpr int ZaLAYOUT_LOOP = 32765;
// Markers of the constraint resources not given at creation.
constexpr int ZaNOT_GIVEN = -9999;

struct FormConstraintsPart {
  int xRequested, yRequested, wRequested, hRequested;
  int xRequestType, yRequestType, wRequestType, hRequestType;
  Widget xReference, yReference, wReference, hReference;
  int xReferenceEdge, yReferenceEdge, wReferenceEdge, hReferenceEdge;
  ZaGeometryRec xGeometry, yGeometry, wGeometry, hGeometry;
  int layoutX, layoutY, layoutW, layoutH;
  int layoutState;  // 0 not yet laid out in this pass, 2 being laid out, 4 laid out
};
struct FormConstraintsRec {
  FormConstraintsPart form;
};
using FormConstraints = FormConstraintsRec*;

void _ZaLayoutForm(Widget form);
void _ZaLayoutChild(Widget child);
void _ZaCalculateX(Widget child);
void _ZaCalculateY(Widget child);
void _ZaCalculateW(Widget child);
void _ZaCalculateH(Widget child);
