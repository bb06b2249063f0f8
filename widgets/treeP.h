// Class and instance records of the Tree gadget.
#pragma once

#include "widgets/pixP.h"
#include "widgets/tree.h"

struct TreeClassPart {
  XtPointer extension;
};
struct TreeClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  TreeClassPart tree_class;
};
extern TreeClassRec treeClassRec;

struct ZaTreeScratch;  // the shapes as last projected, projection scratch

struct TreePart {
  Widget* shapes;  // resources; the lists belong to the caller
  int nshapes;
  int shapechange;
  int treemode;
  Pixel* colorscale;
  int ncols;
  Pixel background;  // of the draw
  // the current drawing state
  int npts;
  int drawmode;
  char* text;  // 50 bytes
  Pixel textcolor;
  int textmode;
  XFontStruct* textfont;
  XPoint* points;
  int allocpts;
  GC textgc;
  short textx, texty;
  xtree_leaf_type* ptlist;  // resources
  int ncoords;
  XPoint* coords;  // one per node
  int alloccoords;
  Pixel highlight1, highlight2;
  int hlmode;
  int *fromlist, *tolist, *arrowflags;
  int nlist;
  ZaTreeScratch* scratch;
};
struct TreeRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  TreePart tree;
};
using TreeObject = TreeRec*;
