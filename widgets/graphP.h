// Class and instance records of the Graph widget.
#pragma once

#include "widgets/coredrawP.h"
#include "widgets/graph.h"

struct GraphClassPart {
  XtPointer extension;
};
struct GraphClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  CoreDrawClassPart coredraw_class;
  GraphClassPart graph_class;
};
extern GraphClassRec graphClassRec;

struct GraphPart {
  float gxmin, gxmax, gymin, gymax;  // the data rectangle
  float xoffset, yoffset;            // between successive plots, data units
  char* title;                       // own copies of the texts
  char *xlabel, *ylabel;
  char *xunits, *yunits;
  Widget x_axis_w, y_axis_w, title_w;  // as last looked up by name
};
struct GraphRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  CoreDrawPart coredraw;
  GraphPart graph;
};
using GraphWidget = GraphRec*;
