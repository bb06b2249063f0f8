// Class and instance records of the Plot gadget.
#pragma once

#include "widgets/pixP.h"
#include "widgets/plot.h"

struct PlotClassPart {
  XtPointer extension;
};
struct PlotClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  PlotClassPart plot_class;
};
extern PlotClassRec plotClassRec;

// A projected point that fell nowhere (a value that is not a number, or an
// empty range): the trace breaks there.
constexpr short ZaPLOT_GAP = -32768;

struct PlotPart {
  int npts;
  double *xpts, *ypts;  // owned by the caller
  int linewidth;        // pixels
  int linestyle;
  int frompts, topts;  // the index range a projection covers
  float wx, wy;        // world size of the box the data rectangle maps onto
  float xmin, xmax, ymin, ymax;
  float xminvalue, xmaxvalue, yminvalue, ymaxvalue;  // running extremes
  XPoint* pts;  // projected points, index i for data point i
  int pts_alloc;
  float xscale, yscale;
  int incremental;  // 1 while only the newly added points are projected
  GC erase_gc;
};
struct PlotRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  PlotPart plot;
};
using PlotObject = PlotRec*;
