// Records of the widget-element library: every type wraps one widget of the
// widget set and begins with the fields of xwidg_type. The interface library
// reaches `widget`, `nested`, `script` and `value` by name, so the field
// names are fixed; their order is the order of the field tables.
#pragma once

#include "kernel/basic_struct.h"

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
