// The base classes of the widget set (a foreground and a background in the
// set's own colour type) and the one event record every widget and gadget
// hands its callbacks.
#pragma once

#include <X11/Intrinsic.h>

extern WidgetClass zacoreWidgetClass;
extern WidgetClass zacompositeWidgetClass;

// What the user did, as one widget or gadget saw it. Each reporting site
// owns one record and rewrites only some fields per report.
struct ZaEventInfo {
  int bits;
  long time;  // ms for pointer events; keysym or character code for keys
  // A text, or for gadgets with several items a pointer to the int index
  // of the picked item; `item` holds that index for them.
  char* ret;
  float x, y, z;
  // Set by gadgets that report an item (cell, view, tree select): the
  // picked item's index, so that nobody reads an int's bytes as text.
  int has_item;
  int item;
};

enum : int {
  ZaBUTTON1 = 0x1,
  ZaBUTTON2 = 0x2,
  ZaBUTTON3 = 0x4,
  ZaPRESS = 0x8,
  ZaRELEASE = 0x10,
  ZaMOTION = 0x20,
  ZaENTER = 0x40,
  ZaLEAVE = 0x80,
  ZaDOUBLE = 0x100,
  ZaKEY = 0x200,
  ZaFIELDS_CHANGED = 0x400,
  ZaDRAG = 0x800,
  ZaDROP = 0x1000,
};

// The bit of an X button number: 1, 2, 3 give 0x1, 0x2, 0x4; others none.
int ZaButtonBit(unsigned int button);

// A new GC drawing in black for w, which may have no window yet: made on
// the window of its nearest realized ancestor (else the screen's root), or
// on a scratch pixmap of w's depth where that window's depth differs, since
// a GC only draws into drawables of the depth it was made for.
GC ZaCreateBlackGC(Widget w);

#define XtNfg "fg"
#define XtNbg "bg"
#define ZaRPixel "ZaPixel"
