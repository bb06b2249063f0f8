// Class and instance records of the FastPlot.
#pragma once

#include "widgets/fastplot.h"
#include "widgets/zacoreP.h"

struct FastPlotClassPart {
  XtPointer extension;
};
struct FastPlotClassRec {
  CoreClassPart core_class;
  ZaCoreClassPart zacore_class;
  FastPlotClassPart fastplot_class;
};
extern FastPlotClassRec fastplotClassRec;

// Coordinates are window pixels.
struct FastPlotPart {
  XtCallbackList callback;
  int ht, wid;  // copied from the Core size by Resize
  int lborder, rborder, tborder, bborder;
  int npts;
  XPoint* pts;  // owned by the client
  int nnewpts;
  int ringpts;
  int overlay_flag;
  int line_flag;
  int plotmode;
  int reset_flag;  // 0: nothing is drawn at all
  int* colorptr;   // pixel of incrementally drawn points
  int xval;        // x of the tick under the x axis
  int yval;        // y of the tick left of the y axis
  int xaxis_flag, yaxis_flag;
  String title;  // the texts are the widget's own copies
  String xtextmax, xtextmid, xtextmin;
  String ytextmax, ytextmid, ytextmin;
  GC gc;
};
struct FastPlotRec {
  CorePart core;
  ZaCorePart zacore;
  FastPlotPart fastplot;
};
using FastPlotWidget = FastPlotRec*;
