// The class parts of the widget set's classes, filled from the slots that
// differ between them: for the window classes, every slot left out takes
// the value most classes give it, and the rest their plain toolkit value.
#pragma once

#include <X11/IntrinsicP.h>  // before the class headers, which rely on it
#include <X11/CoreP.h>

struct ZaWidgetClassSlots {
  WidgetClass superclass;
  const char* class_name;
  Cardinal widget_size;
  XtProc class_initialize = nullptr;
  XtWidgetClassProc class_part_initialize = nullptr;
  XtInitProc initialize = nullptr;
  XtRealizeProc realize = XtInheritRealize;
  XtActionList actions = nullptr;
  Cardinal num_actions = 0;
  XtResourceList resources = nullptr;
  Cardinal num_resources = 0;
  Boolean compress_motion = True;
  XtEnum compress_exposure = True;
  Boolean compress_enterleave = True;
  XtWidgetProc destroy = nullptr;
  XtWidgetProc resize = XtInheritResize;
  XtExposeProc expose = XtInheritExpose;
  XtSetValuesFunc set_values = nullptr;
  const char* tm_table = nullptr;
  XtGeometryHandler query_geometry = XtInheritQueryGeometry;
};

// The slots every class part of the toolkit has by the same name: those
// the class names, and the plain values of the rest.
template <class Part, class Slots>
void ZaFillClassPart(Part& c, const Slots& s) {
  c.superclass = s.superclass;
  c.class_name = const_cast<String>(s.class_name);
  c.widget_size = s.widget_size;
  c.class_initialize = s.class_initialize;
  c.class_part_initialize = s.class_part_initialize;
  c.class_inited = False;
  c.initialize = s.initialize;
  c.resources = s.resources;
  c.num_resources = s.num_resources;
  c.xrm_class = NULLQUARK;
  c.destroy = s.destroy;
  c.expose = s.expose;
  c.set_values = s.set_values;
  c.set_values_almost = XtInheritSetValuesAlmost;
  c.version = XtVersion;
  c.query_geometry = s.query_geometry;
}

inline CoreClassPart ZaWidgetClassPart(const ZaWidgetClassSlots& s) {
  CoreClassPart c{};
  ZaFillClassPart(c, s);
  c.realize = s.realize;
  c.actions = s.actions;
  c.num_actions = s.num_actions;
  c.compress_motion = s.compress_motion;
  c.compress_exposure = s.compress_exposure;
  c.compress_enterleave = s.compress_enterleave;
  c.visible_interest = False;
  c.resize = s.resize;
  c.tm_table = const_cast<String>(s.tm_table);
  c.display_accelerator = XtInheritDisplayAccelerator;
  return c;
}
