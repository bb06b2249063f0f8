// Template shapes of the Var, View and Tree gadgets: Shape gadgets whose
// points, drawing mode, text and colours make the figure a gadget draws
// (at one place, at many places, or once per node). The gadgets read a
// template through its resources when they project and keep its projected
// points themselves.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "widgets/gadget_transform.h"
#include "widgets/shape.h"

// One template of a Var or View, owned by the element type: the shape, its
// colour-scale and text-colour indices, the value of each of the five
// columns at which it applies, and the offset vectors that projection
// writes (x and y in window pixels).
struct varShape {
  Widget shape;
  int color;
  int textcolor;
  double value[5];
  float xoffset[2];
  float yoffset[2];
  float zoffset[2];
};

// Drawing modes of figures (the Shape gadget's).
enum : int {
  ZaFIG_LINES = 0,
  ZaFIG_SEGMENTS = 1,
  ZaFIG_POINTS = 2,
  ZaFIG_NONE = 3,
  ZaFIG_ARROWS = 4,
  ZaFIG_FILL_RECTS = 5,
  ZaFIG_FILL_POLY = 6,
};

// What a template offers, read at projection.
struct ZaTemplate {
  Widget shape = nullptr;
  int npts = 0;
  int drawmode = ZaFIG_LINES;
  int textmode = ZaTEXT_DRAW;
  int pixflags = 0;
  double *xpts = nullptr, *ypts = nullptr, *zpts = nullptr;
  float pixX = 0, pixY = 0, pixZ = 0;
  Pixel foreground = 0, textcolor = 0;
  XFontStruct* font = nullptr;
  std::string text;
  std::vector<XPoint> pts;  // projected points, as the gadget places them
  int proj_x = 0, proj_y = 0;
};

// Fills t from the shape's resources (a shape that is no pix gadget gives
// an empty template); the projected points are left to the caller.
void ZaReadTemplate(Widget shape, ZaTemplate& t);

// A figure in one of the drawing modes, through the drawing primitives:
// polyline, segments of pairs, points, nothing, arrows of pairs with two
// 8-pixel barbs at the tip, filled rectangles spanned by pairs, a filled
// polygon. An odd last point of the pair modes is ignored.
void ZaDrawFigure(Display* dpy, Drawable d, GC gc, const XPoint* points, int npts, int drawmode);

// The font of the gadgets' text GCs when a template gives none ("fixed"),
// so that every text GC has a font, on the screen and in print.
XFontStruct* ZaGadgetFont(Display* dpy);

// Truncation toward zero kept inside 16 bits; not a number gives 0.
short ZaShortOf(double v);
// A projected pixel fit for sums and differences: a place that does not
// project (ZaPIXEL_GAP) is put at the pixel limit, beyond any window, and
// every other pixel already lies within the limit.
int ZaPlacedPixel(int v);

// What a template gadget draws at one place: its figure, and its text
// centred at (x, y), drawn, filled or not at all as textmode says.
struct ZaFigure {
  const XPoint* points;
  int npts;
  int drawmode;
  const char* text;
  int textmode;
  XFontStruct* font;
  int x, y;
};

// The figure GC (thin solid lines in foreground) and the text GC of a
// template gadget, made on its draw's window; the text GC carries the font
// where there is one. False while the draw has no window.
bool ZaMakeTemplateGCs(Widget gadget, Pixel foreground, Pixel textcolor, XFontStruct* font, GC* gc, GC* textgc);

// Makes font (the gadgets' own where none) the text font, and the text
// GC's where that exists.
void ZaSetTemplateFont(Widget gadget, XFontStruct* font, XFontStruct** textfont, GC textgc);

// The figure in gc and its text in textgc, on the gadget's draw.
void ZaDrawTemplateFigure(Widget gadget, GC gc, GC textgc, const ZaFigure& f);

// The figure between templates a and b at fraction t (the one with fewer
// points repeats its last) into out: the number of points, or -1 where a
// template has none or they do not fit in allocated (with the gadget's
// error line).
int ZaMorphPoints(const ZaTemplate& a, const ZaTemplate& b, double t, XPoint* out, int allocated,
                  const char* gadget);

// The template's points moved by (dx, dy) into out: their number, or -1
// where they do not fit in allocated (with the gadget's error line).
int ZaPlaceTemplatePoints(const ZaTemplate& t, int dx, int dy, XPoint* out, int allocated, const char* gadget);

// Moves n points by (dx, dy) in place.
void ZaShiftPoints(XPoint* points, int n, int dx, int dy);

// Where the template's x, y and z extents land: its offset vectors in
// s, in window pixels from the draw's origin (x0, y0).
void ZaTemplateOffsets(Widget draw, ZaPointTransform one, const ZaTemplate& t, int x0, int y0, varShape& s);

// The template's points projected and moved by (bx, by).
void ZaProjectTemplatePoints(Widget draw, ZaPointsTransform many, ZaTemplate& t, int bx, int by);

// The first template's points as the gadget's figure: their number, or -1
// where they do not fit in allocated (with the gadget's error line).
int ZaFirstTemplatePoints(const ZaTemplate& t0, XPoint* out, int allocated, const char* gadget);

// The most points any of the n shapes offers as a template.
int ZaLargestTemplate(const Widget* shapes, int n);
int ZaLargestTemplate(const varShape* shapes, int n);

// Room for at least m points in *points (20 to spare when it grows).
void ZaGrowPoints(XPoint** points, int* allocated, int m);

// Frees the gadget's figure and text GCs, where it has them.
void ZaFreeTemplateGCs(Widget gadget, GC* gc, GC* textgc);

// The background of the draw the gadget lies on.
Pixel ZaDrawBackground(Widget gadget);

// The figure state a template gadget (Var, View, Tree: their parts name it
// alike) starts with: an empty text of 50 bytes, drawn in black in the
// gadgets' font, room for 20 points (allocated, the part's count of it)
// and none to draw, in lines, no text GC yet, and the draw's background to
// erase with.
template <class Part>
void ZaStartFigure(Widget gadget, Part& f, int& allocated) {
  Display* dpy = XtDisplayOfObject(gadget);
  f.textcolor = BlackPixel(dpy, 0);
  f.text = XtCalloc(50, 1);
  f.background = ZaDrawBackground(gadget);
  f.points = reinterpret_cast<XPoint*>(XtCalloc(20, sizeof(XPoint)));
  allocated = 20;
  f.npts = 0;
  f.drawmode = ZaFIG_LINES;
  f.textmode = ZaTEXT_DRAW;
  f.textfont = ZaGadgetFont(dpy);
  f.textgc = nullptr;
}

// Frees what ZaStartFigure made, and the gadget's GCs.
template <class Part>
void ZaFreeFigure(Widget gadget, Part& f, GC* gc) {
  ZaFreeTemplateGCs(gadget, gc, &f.textgc);
  XtFree(f.text);
  XtFree(reinterpret_cast<char*>(f.points));
}
