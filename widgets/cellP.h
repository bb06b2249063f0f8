// Class and instance records of the Cell gadget.
#pragma once

#include "widgets/cell.h"
#include "widgets/pixP.h"

struct CellClassPart {
  XtPointer extension;
};
struct CellClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  CellClassPart cell_class;
};
extern CellClassRec cellClassRec;

struct CellPart {
  // resources; the arrays belong to the caller
  float colmin, colmax;  // values mapped to the first and last scale entry
  float diamin, diamax;  // diameters drawn with width 0 and full width
  float diarange;        // < 0: -(pixel width of a diamax compartment); else world units per diameter unit
  int npts;
  int soma;  // outside 0..npts-1: none
  double *xpts, *ypts, *zpts;
  char** names;  // carried for the owner, never read here
  double* dia;
  double* color;
  Pixel* colorscale;
  int ncols;
  int *fromlist, *tolist, *shapelist;
  int nlist;
  int cellmode;
  // the gadget's own
  int *xproj, *yproj, *zproj;  // screen position of every point
  int* diaproj;                // pixel width of every point's compartment
  double *xwork, *ywork, *zwork;  // caller coordinates moved by the position
  int allocated;               // room in the arrays above, in steps of 100
  double maxdia;               // pixel width of a diamax compartment
  unsigned long drawn_shape;   // outline of the picture last drawn (positions, widths, links); 0 none
};
struct CellRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  CellPart cell;
};
using CellObject = CellRec*;
