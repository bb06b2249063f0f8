// Class and instance records of the Gif gadget.
#pragma once

#include <X11/Xutil.h>

#include "widgets/gif.h"
#include "widgets/pixP.h"

struct GifClassPart {
  XtPointer extension;
};
struct GifClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  GifClassPart gif_class;
};
extern GifClassRec gifClassRec;

struct GifPart {
  String filename;  // the texts are the gadget's own copies
  String fileformat;
  String storemode;
  String value;
  Boolean rescaleable;
  int srcx, srcy;  // top-left corner, inside the picture, of the part shown
  int dstx, dsty;
  int wx, wy;      // size of the part shown; the picture's size after a load
  XImage* image;   // nullptr while there is no picture
  Boolean nowhere;  // the position projected to no pixel: nothing is drawn
};
struct GifRec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  GifPart gif;
};
using GifObject = GifRec*;
