// A stand-in for the Shape gadget in the tests of the gadgets that borrow
// shapes as templates (Var, View, Tree): a pix with the Shape's resources
// for points, drawing mode and text, and nothing of its own drawing.
#pragma once

#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstddef>

#include "widgets/pixP.h"

namespace fakeshape {

// Class() maps each of these fields to a resource by offset. With no initialize method here to
// copy anything, text and the arrays stay the caller's memory.
struct Part {
  int drawmode, npts;
  double *xpts, *ypts, *zpts;
  String text;
  Pixel textcolor;
  int textmode;
  XFontStruct* textfont;
};
// The parts must follow the superclass chain, object to rectangle to pix, because Xt and the pix
// code reach their fields by casting this same record.
struct Rec {
  ObjectPart object;
  RectObjPart rectangle;
  PixPart pix;
  Part shape;
};
// Nested like the instance record, so a cast to the pix class record finds its methods.
struct ClassRec {
  RectObjClassPart rect_class;
  PixClassPart pix_class;
  XtPointer extension;
};

inline void NoProject(Widget) {}
inline void DrawNothing(Widget, XEvent*, Region) {}

// The tables are function statics because Xt initializes a class record in place and identifies
// the class by its address; being inline, every includer shares one copy.
inline WidgetClass Class() {
#define S(s) const_cast<String>(s)
// Offsets count from the start of Rec, not of Part, since Xt adds them to the widget's address.
#define O(f) offsetof(Rec, shape.f)
  static XtResource resources[] = {
      {S("drawmode"), S("Mode"), S(XtRInt), sizeof(int), O(drawmode), S(XtRImmediate), nullptr},
      {S("npts"), S("Npts"), S(XtRInt), sizeof(int), O(npts), S(XtRImmediate), nullptr},
      {S("xpts"), S("Pts"), S(XtRPointer), sizeof(XtPointer), O(xpts), S(XtRImmediate), nullptr},
      {S("ypts"), S("Pts"), S(XtRPointer), sizeof(XtPointer), O(ypts), S(XtRImmediate), nullptr},
      {S("zpts"), S("Pts"), S(XtRPointer), sizeof(XtPointer), O(zpts), S(XtRImmediate), nullptr},
      {S("text"), S("String"), S(XtRString), sizeof(String), O(text), S(XtRImmediate), nullptr},
      {S("textcolor"), S("Foreground"), S("ZaPixel"), sizeof(Pixel), O(textcolor), S(XtRString),
       S("XtDefaultForeground")},
      {S("textmode"), S("Mode"), S(XtRInt), sizeof(int), O(textmode), S(XtRImmediate), nullptr},
      {S("textfont"), S("Font"), S(XtRFontStruct), sizeof(XFontStruct*), O(textfont), S(XtRString),
       S("XtDefaultFont")},
  };
  // Null initialize and set_values slots add nothing, as Xt chains those methods and still runs
  // the pix ones. Expose is not chained, so DrawNothing replaces it.
  static ClassRec rec = {
      {reinterpret_cast<WidgetClass>(&pixClassRec), S("TestShape"), sizeof(Rec), nullptr, nullptr, False, nullptr,
       nullptr, nullptr, nullptr, 0, resources, XtNumber(resources), NULLQUARK, False, False, False, False, nullptr,
       nullptr, DrawNothing, nullptr, nullptr, XtInheritSetValuesAlmost, nullptr, nullptr, XtVersion, nullptr, nullptr,
       nullptr, nullptr, nullptr},
      {NoProject, XtInheritUndraw, XtInheritSelectDistance, XtInheritSelect, XtInheritUnselect, XtInheritMotion,
       XtInheritHighlight, nullptr},
      nullptr,
  };
#undef O
#undef S
  return reinterpret_cast<WidgetClass>(&rec);
}

// A template with n points from the arrays (kept by the caller).
inline Widget Make(Widget draw, const char* name, double* x, double* y, double* z, int n, int drawmode,
                   Pixel foreground) {
  // The two flags keep the template from being drawn or picked among the draw's children.
  Widget s = XtVaCreateManagedWidget(name, Class(), draw, "npts", n, "xpts", x, "ypts", y, "zpts", z, "drawmode",
                                     drawmode, XtNforeground, foreground, "pixflags", ZaPIX_VISIBLE_NOT | ZaPIX_CLICKABLE_NOT,
                                     nullptr);
  return s;
}

}  // namespace fakeshape
