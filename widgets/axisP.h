// Class and instance records of the Axis gadget.
#pragma once

#include "widgets/axis.h"
#include "widgets/pixP.h"

struct AxisClassPart {
  XtPointer extension;
};
struct AxisClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  AxisClassPart axis_class;
};
extern AxisClassRec axisClassRec;

// Room of one label text: any "%g" text of a float fits.
constexpr int ZaAXIS_LABEL_SIZE = 16;

struct AxisPart {
  int linewidth;  // pixels
  int linestyle;
  char* units;         // own copy
  char* unitsjustify;  // own copy: "Right", "Left", or no units drawn
  char* title;         // own copy
  float unitoffset;    // fraction of the axis length
  float titleoffset;   // multiples of the tick vector
  float labeloffset;   // multiples of the tick vector
  int rotatelabels;
  Pixel textcolor;
  int axisTextmode;  // 0 draw, 1 fill, 2 none, 3 right-aligned, 4 right-aligned filled
  float ticklength;  // multiples of the tick vector
  int tickmode;
  float axx, axy, axz;
  float tickx, ticky, tickz;
  float axmin, axmax;
  float labmin, labmax;
  float axlength;
  XtCallbackList refreshCallback;
  XFontStruct* textfont;
  XSegment* segs;  // the axis line, then the ticks
  char** labels;
  int *label_x, *label_y;
  int units_x, units_y;
  int title_x, title_y;
  int nsegs;
  int last_label;  // labels 0..last_label are shown; -1 none
  int drag_label;
  int segs_alloc;
  int labels_alloc;
  GC textgc;
};
struct AxisRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  AxisPart axis;
};
using AxisObject = AxisRec*;
