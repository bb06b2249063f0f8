// The Image widget: loads its GIF file whenever the file name, format or
// store mode changes, takes the picture's size and copies the chosen
// rectangle of it into the window on every expose and resize.
#include "widgets/imageP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "widgets/widget_class.h"
#include "widgets/xgifload.h"
#include "widgets/zacore.h"

namespace {

// Keeps one XImage and the widget's own copies of its text resources. Creation only sizes the
// window and makes the GC; the picture is loaded in ImageSetValues, when one of the three loading
// texts changes. Exposes and resizes both end in ImageResize, which clips the wanted rectangle to
// the picture and sends the overlap to the window. The image pointer stays null until a load
// supplies a picture, so drawing and destruction both test it.
ImageWidget I(Widget w) { return reinterpret_cast<ImageWidget>(w); }

// Offsets count from the start of the whole ImageRec, because Xt stores each fetched value
// relative to the widget record and not to its image part.
#define OFFSET(field) offsetof(ImageRec, image.field)
#define STR(s) const_cast<String>(s)
// Defaults given as XtRString pass through Xt's converters, so "100" for wx arrives as the int
// 100. The String entries merely receive a pointer, which is why ImageInit has to copy them.
XtResource resources[] = {
    {STR(XtNfilename), STR("Filename"), STR(XtRString), sizeof(String), OFFSET(filename), STR(XtRString),
     const_cast<char*>("image.gif")},
    {STR(XtNfileformat), STR("Fileformat"), STR(XtRString), sizeof(String), OFFSET(fileformat), STR(XtRString),
     const_cast<char*>("gif")},
    {STR(XtNstoremode), STR("Storemode"), STR(XtRString), sizeof(String), OFFSET(storemode), STR(XtRString),
     const_cast<char*>("mem")},
    {STR(XtNrescaleable), STR("Rescaleable"), STR(XtRBoolean), sizeof(Boolean), OFFSET(rescaleable), STR(XtRString),
     const_cast<char*>("FALSE")},
    {STR(XtNvalue), STR(XtCValue), STR(XtRString), sizeof(String), OFFSET(value), STR(XtRString),
     const_cast<char*>("none")},
    {STR(XtNsrcx), STR("Srcx"), STR(XtRInt), sizeof(int), OFFSET(srcx), STR(XtRString), const_cast<char*>("0")},
    {STR(XtNsrcy), STR("Srcy"), STR(XtRInt), sizeof(int), OFFSET(srcy), STR(XtRString), const_cast<char*>("0")},
    {STR(XtNdstx), STR("Dstx"), STR(XtRInt), sizeof(int), OFFSET(dstx), STR(XtRString), const_cast<char*>("0")},
    {STR(XtNdsty), STR("Dsty"), STR(XtRInt), sizeof(int), OFFSET(dsty), STR(XtRString), const_cast<char*>("0")},
    {STR(XtNwx), STR("Wx"), STR(XtRInt), sizeof(int), OFFSET(wx), STR(XtRString), const_cast<char*>("100")},
    {STR(XtNwy), STR("Wy"), STR(XtRInt), sizeof(int), OFFSET(wy), STR(XtRString), const_cast<char*>("100")},
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
};
#undef OFFSET

void ImageAction(Widget, XEvent*, String*, Cardinal*) {}

XtActionsRec actions[] = {
    {STR("image"), ImageAction},
};

// A window size from a picture size: X refuses 0 and anything past 16 bits.
Dimension Side(int n) { return static_cast<Dimension>(std::clamp(n, 1, 32767)); }

// Two nulls count as equal, and a null never equals a text, not even an empty one; strcmp is thus
// never given a null.
bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

String Copy(const char* s) { return s ? XtNewString(s) : nullptr; }

// Replaces the new widget's text by its own copy when the caller gave a new
// one, freeing the copy the current widget held.
void TakeText(String* now, String before) {
  // The pointers are compared, not the letters: an untouched resource still holds the old copy,
  // and freeing that would leave the widget with a dead pointer. An equal text at another address
  // is copied again.
  if (*now == before) return;
  *now = Copy(*now);
  // XtFree accepts null, so a text that was unset before needs no test.
  XtFree(before);
}

// XDestroyImage frees the pixel data along with the structure. Clearing the pointer afterwards
// lets a later call, or a draw with no new picture, find nothing to use.
void DropPicture(ImageWidget iw) {
  if (iw->image.image) XDestroyImage(iw->image.image);
  iw->image.image = nullptr;
}

// Xt has already filled in the resources by now. The copies are needed because Destroy and
// TakeText free these texts, while the pointers fetched belong to the caller or to the resource
// defaults.
void ImageInit(Widget, Widget new_widget, ArgList, Cardinal*) {
  ImageWidget iw = I(new_widget);
  iw->image.image = nullptr;
  iw->image.filename = Copy(iw->image.filename);
  iw->image.fileformat = Copy(iw->image.fileformat);
  iw->image.storemode = Copy(iw->image.storemode);
  iw->image.value = Copy(iw->image.value);
  // The window takes its size from wx and wy even if the creator gave a width or height; with the
  // defaults it starts as 100 by 100.
  new_widget->core.width = Side(iw->image.wx);
  new_widget->core.height = Side(iw->image.wy);
  iw->image.gc = ZaCreateBlackGC(new_widget);
}

void ImageResize(Widget w) {
  ImageWidget iw = I(w);
  XImage* pic = iw->image.image;
  if (!XtIsRealized(w) || pic == nullptr) return;
  Display* dpy = XtDisplay(w);
  // The whole window is cleared first, since the rectangle may cover less of it than the last
  // drawing did.
  XClearWindow(dpy, XtWindow(w));
  // The server rejects a pixmap-format image whose depth differs from the window's with a BadMatch
  // error, so such a picture leaves the window blank.
  if (pic->depth != static_cast<int>(w->core.depth)) return;
  // Only the part of the rectangle that lies inside the picture is drawn.
  long x0 = std::max<long>(iw->image.srcx, 0), y0 = std::max<long>(iw->image.srcy, 0);
  // The right and bottom ends are exclusive. With srcx -10, wx 100 and a picture 60 wide, x0 is 0
  // and x1 is min(90, 60) = 60, so 60 columns are drawn.
  long x1 = std::min<long>(static_cast<long>(iw->image.srcx) + iw->image.wx, pic->width);
  long y1 = std::min<long>(static_cast<long>(iw->image.srcy) + iw->image.wy, pic->height);
  // Catches a rectangle wholly outside the picture as well as a zero or negative wx or wy; the
  // differences below become unsigned and must be positive.
  if (x1 <= x0 || y1 <= y0) return;
  // Columns cut off at the left move the target by the same amount: srcx -10 gives dx = dstx + 10,
  // so the visible pixels stay where they would be without clipping.
  long dx = static_cast<long>(iw->image.dstx) + (x0 - iw->image.srcx);
  long dy = static_cast<long>(iw->image.dsty) + (y0 - iw->image.srcy);
  // The X protocol carries window coordinates as signed 16-bit numbers; a larger value would wrap
  // round and put the picture elsewhere.
  if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767) return;
  XPutImage(dpy, XtWindow(w), iw->image.gc, pic, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(dx),
            static_cast<int>(dy), static_cast<unsigned int>(x1 - x0), static_cast<unsigned int>(y1 - y0));
}

void ImageExpose(Widget w, XEvent*, Region) { ImageResize(w); }

// Returning True makes Xt clear the window and send an expose, which does the drawing. A change of
// value or rescaleable alone returns False and repaints nothing.
Boolean ImageSetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  ImageWidget cur = I(current), nw = I(new_widget);
  // The texts must be compared before the TakeText calls, which free the current widget's copies.
  bool reload = !SameText(cur->image.fileformat, nw->image.fileformat) ||
                !SameText(cur->image.filename, nw->image.filename) ||
                !SameText(cur->image.storemode, nw->image.storemode);
  TakeText(&nw->image.filename, cur->image.filename);
  TakeText(&nw->image.fileformat, cur->image.fileformat);
  TakeText(&nw->image.storemode, cur->image.storemode);
  TakeText(&nw->image.value, cur->image.value);
  if (reload) {
    // The new record begins as a copy of the current one, so its image pointer is the old picture.
    // It has to be freed before the load overwrites the pointer.
    DropPicture(nw);
    // The load gets the addresses of wx and wy, and the window size is taken from them afterwards.
    // Xt notices the changed core size and negotiates it with the parent.
    nw->image.image = XGIFLoad(nw->image.filename, new_widget, &nw->image.wx, &nw->image.wy);
    new_widget->core.width = Side(nw->image.wx);
    new_widget->core.height = Side(nw->image.wy);
    return True;
  }
  if (cur->image.srcx != nw->image.srcx || cur->image.srcy != nw->image.srcy || cur->image.dstx != nw->image.dstx ||
      cur->image.dsty != nw->image.dsty)
    return True;
  if (cur->image.wx != nw->image.wx || cur->image.wy != nw->image.wy) {
    std::printf("Image Set Image  curwx=%d curwy=%d reqwx=%d reqwy=%d\n", cur->image.wx, cur->image.wy,
                nw->image.wx, nw->image.wy);
    std::fflush(stdout);
    return True;
  }
  return False;
}

// The GC is the widget's own, not one shared through XtGetGC, hence XFreeGC.
void Destroy(Widget w) {
  ImageWidget iw = I(w);
  DropPicture(iw);
  XFreeGC(XtDisplay(w), iw->image.gc);
  XtFree(iw->image.filename);
  XtFree(iw->image.fileformat);
  XtFree(iw->image.storemode);
  XtFree(iw->image.value);
}

}  // namespace

ImageClassRec imageClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&widgetClassRec),
        .class_name = "Image",
        .widget_size = sizeof(ImageRec),
        .initialize = ImageInit,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .resize = ImageResize,
        .expose = ImageExpose,
        .set_values = ImageSetValues,
    }),
    {nullptr},
};
// The cast works because the core class part is the first member of the record, as Xt expects of
// every widget class.
WidgetClass imageWidgetClass = reinterpret_cast<WidgetClass>(&imageClassRec);
#undef STR
