// Class and instance records of CoreDraw, for the draw subclasses.
#pragma once

#include "widgets/coredraw.h"
#include "widgets/zacoreP.h"

using ZaTransformPointProc = void (*)(Widget draw, double x, double y, double z, int* px, int* py, int* pz);
using ZaTransformPointsProc = void (*)(Widget draw, double* x, double* y, double* z, int* px, int* py, int* pz,
                                       int count);
using ZaBackTransformProc = void (*)(Widget draw, int px, int py, float* x, float* y, float* z);
using ZaSelectPixProc = void (*)(Widget draw, XEvent* event);

#define XtInheritTransformPoint (reinterpret_cast<ZaTransformPointProc>(_XtInherit))
#define XtInheritTransformPoints (reinterpret_cast<ZaTransformPointsProc>(_XtInherit))
#define XtInheritBackTransform (reinterpret_cast<ZaBackTransformProc>(_XtInherit))
#define XtInheritSelectPix (reinterpret_cast<ZaSelectPixProc>(_XtInherit))
#define XtInheritUnselectPix (reinterpret_cast<ZaSelectPixProc>(_XtInherit))

// A slot a subclass does not name takes CoreDraw's own operation.
struct CoreDrawClassPart {
  ZaTransformPointProc transform_point = XtInheritTransformPoint;
  ZaTransformPointsProc transform_points = XtInheritTransformPoints;
  ZaBackTransformProc back_transform = XtInheritBackTransform;
  ZaSelectPixProc select_pix = XtInheritSelectPix;
  ZaSelectPixProc unselect_pix = XtInheritUnselectPix;
  XtPointer extension = nullptr;
};
struct CoreDrawClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  CoreDrawClassPart coredraw_class;
};
extern CoreDrawClassRec coredrawClassRec;

struct CoreDrawPart {
  XtCallbackList callback;
  float xmin, ymin, xmax, ymax;
  Widget selected;     // what took the last press; nullptr while none is pending
  int selected_index;  // its sub-item at the press or the last enter; -1 none
  GC draw_gc;          // for subclasses
  int drawflags;
};
struct CoreDrawRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  CoreDrawPart coredraw;
};
using CoreDrawWidget = CoreDrawRec*;

inline CoreDrawClassRec* DrawClass(Widget w) { return reinterpret_cast<CoreDrawClassRec*>(XtClass(w)); }

// For the subclasses: the steps every draw shares.
void ZaDrawRedisplay(Widget w, XEvent* event, Region region);  // CoreDraw's expose
void ZaDrawProjectChildren(Widget w);                          // CoreDraw's resize
// Reports a range change (bits 0x400) with the changed field names.
void ZaDrawReportFields(Widget w, const char* fields);
// Re-projects the children and clears the window with exposures.
void ZaDrawRefresh(Widget w);
void ZaDrawEnterCommon(Widget w, XEvent* event, bool report_item);
void ZaDrawLeaveCommon(Widget w, XEvent* event);
void ZaDrawPrint(Widget w);
// The double-click clock shared by every draw of the process (ms).
extern Time ZaLastSinglePress;
