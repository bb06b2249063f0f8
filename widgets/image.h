// The Image: a GIF picture, or a rectangle cut out of one, in a window.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>  // value, callback

extern WidgetClass imageWidgetClass;

#ifndef XtNfilename
#define XtNfilename "filename"
#endif
#define XtNfileformat "fileformat"
#define XtNstoremode "storemode"
#define XtNrescaleable "rescaleable"
#define XtNsrcx "srcx"
#define XtNsrcy "srcy"
#define XtNdstx "dstx"
#define XtNdsty "dsty"
#define XtNwx "wx"
#define XtNwy "wy"
