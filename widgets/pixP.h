// Class and instance records of the Pix gadget, for its subclasses.
#pragma once

#include <X11/IntrinsicP.h>  // before the class headers, which rely on it
#include <X11/ObjectP.h>
#include <X11/RectObjP.h>

#include "widgets/pix.h"
#include "widgets/widget_class.h"

using ZaPixProc = void (*)(Widget pix);
using ZaPixSelectDistanceProc = void (*)(Widget pix, Position x, Position y, Dimension* distance);
using ZaPixSelectProc = void (*)(Widget pix, XEvent* event, XtPointer call_data);
using ZaPixEventProc = void (*)(Widget pix, XEvent* event);

// A subclass leaves a slot at its marker to take Pix's own operation.
#define XtInheritProject (reinterpret_cast<ZaPixProc>(_XtInherit))
#define XtInheritUndraw (reinterpret_cast<ZaPixProc>(_XtInherit))
#define XtInheritSelectDistance (reinterpret_cast<ZaPixSelectDistanceProc>(_XtInherit))
#define XtInheritSelect (reinterpret_cast<ZaPixSelectProc>(_XtInherit))
#define XtInheritUnselect (reinterpret_cast<ZaPixEventProc>(_XtInherit))
#define XtInheritMotion (reinterpret_cast<ZaPixEventProc>(_XtInherit))
#define XtInheritHighlight (reinterpret_cast<ZaPixEventProc>(_XtInherit))

// A slot a subclass does not name takes Pix's own operation.
struct PixClassPart {
  ZaPixProc project = XtInheritProject;
  ZaPixProc undraw = XtInheritUndraw;
  ZaPixSelectDistanceProc select_distance = XtInheritSelectDistance;
  ZaPixSelectProc select = XtInheritSelect;
  ZaPixEventProc unselect = XtInheritUnselect;
  ZaPixEventProc motion = XtInheritMotion;
  ZaPixEventProc highlight = XtInheritHighlight;
  XtPointer extension = nullptr;
};
struct PixClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
};
extern PixClassRec pixClassRec;

// The slots of a gadget's object class part that differ from one gadget to
// the next; every slot left out takes the toolkit's plain value.
struct ZaGadgetClassSlots {
  WidgetClass superclass;
  const char* class_name;
  Cardinal widget_size;
  XtProc class_initialize = nullptr;
  XtWidgetClassProc class_part_initialize = nullptr;
  XtInitProc initialize;
  XtResourceList resources;
  Cardinal num_resources;
  XtWidgetProc destroy;
  XtExposeProc expose;
  XtSetValuesFunc set_values;
  XtGeometryHandler query_geometry = nullptr;
};

inline RectObjClassPart ZaGadgetClassPart(const ZaGadgetClassSlots& s) {
  RectObjClassPart c{};
  ZaFillClassPart(c, s);
  return c;
}

struct PixPart {
  float pixX, pixY, pixZ;  // world position
  Pixel foreground;
  int pixflags;
  Position box_x, box_y;  // hit box in draw pixels
  Dimension box_w, box_h;
  Position proj_x, proj_y;  // projected origin (set by the subclasses)
  float proj_z;             // depth of the projected origin or of the picked item
  GC gc;
  GC hlgc;  // exclusive-or highlight
  XtCallbackList callback;
  int item_index;  // sub-item picked by the last select_distance, -1 none
};
struct PixRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
};
using PixObject = PixRec*;

inline PixClassRec* PixClass(Widget w) { return reinterpret_cast<PixClassRec*>(XtClass(w)); }
