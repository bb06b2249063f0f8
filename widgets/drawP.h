// Class and instance records of Draw.
#pragma once

#include "widgets/coredrawP.h"
#include "widgets/draw.h"

struct DrawClassPart {
  XtPointer extension;
};
struct DrawClassRec {
  CoreClassPart core_class;
  CompositeClassPart composite_class;
  ZaCompositeClassPart zacomposite_class;
  CoreDrawClassPart coredraw_class;
  DrawClassPart draw_class;
};
extern DrawClassRec drawClassRec;

struct DrawPart {
  char transform;  // x, y, z, X, Y, Z, o or p
  float zmin, zmax;
  float (*matrix)[4];  // rows: screen x, screen y, depth; a x + b y + c z + d
  float vx, vy, vz;    // view vector
  float hvec[3];       // horizontal view direction
  float rv;            // perspective distance, > 0
  float rz;            // perspective offset
  int perspective;     // follows the mode letter at every matrix load
  Boolean own_matrix;  // the widget allocated the matrix
};
struct DrawRec {
  CorePart core;
  CompositePart composite;
  ZaCompositePart zacomposite;
  CoreDrawPart coredraw;
  DrawPart draw;
};
using DrawWidget = DrawRec*;
