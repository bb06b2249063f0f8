// Records of the widget-element library: every type wraps one widget of the
// widget set and begins with the fields of xwidg_type. The interface library
// reaches `widget`, `nested`, `script` and `value` by name, so the field
// names are fixed; their order is the order of the field tables.
#pragma once

#include "kernel/basic_struct.h"
#include "kernel/msg.h"

// What every widget element begins with. `widget` is the element's own
// widget (the child of its Framed; for a form the Form holding the children),
// the other texts are pushed to it by the interface library: colours as a
// name or a colour-scale index 0-63, geometry as pixels or per cent, with an
// optional reference widget and edge.
struct xwidg_type : element_type {
  char* widget;
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
};

// A window, or with the nested option a framed area inside the nearest
// enclosing form, that holds other graphical elements.
struct xform_type : xwidg_type {
  char* title;  // window title and title label; never NULL after CREATE
  int auto_resize;
  char* shell;        // application shell of a top-level form
  char* outerframe;
  char* middleframe;
  char* innerframe;
  char* label_w;      // the title Label, once there is a title
  short nested;
};
struct xlabel_type : xwidg_type {
  char* label;
  char* font;
};

struct xbutton_type : xwidg_type {
  char* onlabel;  // pressed face
  char* offlabel;  // released face
  char* onfg;
  char* offfg;
  char* onbg;
  char* offbg;
  char* onfont;
  char* offfont;
  char* script;
};

struct xtoggle_type : xwidg_type {
  char* onlabel;
  char* offlabel;
  char* onfg;
  char* offfg;
  char* onbg;
  char* offbg;
  char* onfont;
  char* offfont;
  int state;  // 1 on, 0 off
  char* script;
};

struct xdialog_type : xwidg_type {
  char* value;  // the entry line's text
  char* script;
  char* label;
  char* font;
  float fvalue;  // value read as a number, 0 when it is none
};

// A multi-line text editor. The text lives in the widget; `hiddentext` is
// the widget's own buffer as it stood at its last report (never freed here),
// and `initialtext` a 500-byte copy of its first 498 characters.
struct xtext_type : xwidg_type {
  char* initialtext;
  int editable;
  char* filename;  // loaded from, and written back to at save
  char* font;
  char* hiddentext;
};

// A GIF picture, or the part of it from (srcx, srcy) drawn at (dstx, dsty).
struct ximage_type : xwidg_type {
  char* filename;
  char* format;  // "gif"
  int srcx;
  int srcy;
  int dstx;
  int dsty;
  char* script;  // never run
};

// A point of the fast plot's trace in window pixels, laid out as the
// widget's XPoint.
struct fastplot_point {
  short x;
  short y;
};

// A live trace: samples arriving by message go straight into the widget's
// point array as pixels; only the points that change are erased and drawn.
// Ranges are in the units of the source fields, borders in pixels.
struct xfastplot_type : xwidg_type {
  double xmin;
  double xmax;
  double ymin;
  double ymax;
  int npts;
  int overlay_flag;
  int line_flag;
  int roll_flag;
  int oscope_flag;
  int trig_sign;
  int ac_trig_flag;
  int enabled;
  double trig_thresh;
  double update_dt;
  double request_dt;
  double yval;
  double xval;
  int xaxis_flag;
  int yaxis_flag;
  int color;  // X pixel of the trace
  int nnewpts;
  int ptindex;
  int lborder;
  int rborder;
  int tborder;
  int bborder;
  char* title;
  char* xtextmax;
  char* xtextmid;
  char* xtextmin;
  char* ytextmax;
  char* ytextmid;
  char* ytextmin;
  char* script;
  int shortptr_flag;
  fastplot_point* pts;  // alloced_npts points, shared with the widget
  short* xptr;          // first x sample (short or double array)
  short* yptr;          // first y sample
  int alloced_npts;
  int plotmode;
  int wid;
  int ht;
  double yoffset;
  double xoffset;
  double yscale;
  double xscale;
  int* nptr;
  int ringpts;
  int trig_flag;
  double ac_trig_buf;
  int* colorptr;
  int reset_flag;
  int pm;
  int double_flag;
  Slot color_slot;
  Slot nnewpts_slot;
  Slot index_slot;
  int sxval;
  int syval;
};
