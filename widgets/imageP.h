// Class and instance records of the Image.
#pragma once

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <X11/Xutil.h>

#include "widgets/image.h"

struct ImageClassPart {
  XtPointer extension;
};
struct ImageClassRec {
  CoreClassPart core_class;
  ImageClassPart image_class;
};
extern ImageClassRec imageClassRec;

struct ImagePart {
  String filename;  // the texts are the widget's own copies
  String fileformat;
  String storemode;
  String value;
  Boolean rescaleable;
  int srcx, srcy;  // top-left corner of the part shown, picture pixels
  int dstx, dsty;  // where that corner goes in the window
  int wx, wy;      // size of the part shown; the picture's size after a load
  XtCallbackList callback;
  XImage* image;  // nullptr while there is no picture
  GC gc;
};
struct ImageRec {
  CorePart core;
  ImagePart image;
};
using ImageWidget = ImageRec*;
