// The Var gadget: templates projected to the gadget's place, the figure
// recomputed from the values (colour, morph, offsets, text, text colour),
// erased in the background colour only when its shape, place or text
// changes.
#include "widgets/varP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "widgets/coredraw.h"
#include "widgets/drawing.h"
#include "widgets/gadget_transform.h"
#include "widgets/keywords.h"

// Draws one figure whose look is interpolated between neighbouring templates. Project turns the
// templates into pixel form, keeps them in v.templates and resets the current figure, text, font
// and colours to those of the first one. VarExpose then reads the values, finds where each
// selected one falls between two templates, and alters that current figure before drawing it. A
// projection has to come before an expose can morph or offset, because Morph and Offset return
// early while v.templates is empty. SetValues projects again when the place, the lists or certain
// selectors change, and ZaProjectVar projects and draws in one call.
struct ZaVarTemplates {
  std::vector<ZaTemplate> t;
};

namespace {

VarObject V(Widget w) { return reinterpret_cast<VarObject>(w); }
Widget Draw(Widget w) { return XtParent(w); }

#define OFFSET(field) offsetof(VarRec, var.field)
#define STR(s) const_cast<String>(s)
#define SELECT(name, field, def) \
  {STR(name), STR("VarSelect"), STR(XtRInt), sizeof(int), OFFSET(field), STR(XtRString), STR(def)}
XtResource resources[] = {
    {STR(XtNvarmode), STR("Varmode"), STR("Varmode"), sizeof(int), OFFSET(varmode), STR(XtRString), STR("shape")},
    {STR(XtNnshapes), STR("Nshapes"), STR(XtRInt), sizeof(int), OFFSET(nshapes), STR(XtRString), STR("0")},
    {STR(XtNshapeflag), STR("Shapeflag"), STR(XtRInt), sizeof(int), OFFSET(shapeflag), STR(XtRString), STR("0")},
    {STR(XtNvarShapes), STR("VarShapes"), STR(XtRPointer), sizeof(XtPointer), OFFSET(varShapes), STR(XtRImmediate),
     nullptr},
    {STR(XtNvarValues), STR("VarValues"), STR(XtRPointer), sizeof(XtPointer), OFFSET(varValues), STR(XtRImmediate),
     nullptr},
    {STR(XtNcolorscale), STR("colorscale"), STR(XtRPointer), sizeof(XtPointer), OFFSET(colorscale),
     STR(XtRImmediate), nullptr},
    {STR(XtNncols), STR("Ncols"), STR(XtRInt), sizeof(int), OFFSET(ncols), STR(XtRString), STR("0")},
    SELECT(XtNvarColorVal, varColorVal, "1"),
    SELECT(XtNvarMorphVal, varMorphVal, "0"),
    SELECT(XtNvarXOffsetVal, varXOffsetVal, "0"),
    SELECT(XtNvarYOffsetVal, varYOffsetVal, "0"),
    SELECT(XtNvarZOffsetVal, varZOffsetVal, "0"),
    SELECT(XtNvarTextVal, varTextVal, "0"),
    SELECT(XtNvarTextColorVal, varTextColorVal, "0"),
    SELECT(XtNvarLineThicknessVal, varLineThicknessVal, "0"),
};
#undef SELECT
#undef OFFSET

// Selectors count from 1, so column c is read at index c - 1; 0 or anything else outside 1 to 5
// switches that effect off.
bool Column(int c) { return c >= 1 && c <= 5; }

// The pair of neighbouring templates whose values in column c enclose the
// column's value, and the fraction between them.
bool Bracket(const VarPart& v, int c, int* index, double* fraction) {
  if (!v.varValues || !v.varShapes) return false;
  double x = v.varValues[c - 1];
  // With fewer than two templates the loop never runs and nothing is bracketed.
  for (int i = 0; i + 1 < v.nshapes; i++) {
    double lo = v.varShapes[i].value[c - 1], hi = v.varShapes[i + 1].value[c - 1];
    // Template values may rise or fall along the list: 15 between 10 and 20 gives 0.5, and so does
    // 15 between 20 and 10. Requiring hi != lo keeps the division below from dividing by zero. A
    // value shared by two pairs goes to the earlier one, with fraction 1.
    if (hi != lo && ((lo <= x && x <= hi) || (hi <= x && x <= lo))) {
      *index = i;
      *fraction = (x - lo) / (hi - lo);
      return true;
    }
    // A flat pair has no slope to interpolate on, so it matches only its exact value and stands
    // for its first template.
    if (hi == lo && x == lo) {
      *index = i;
      *fraction = 0;
      return true;
    }
  }
  // index and fraction are left unwritten here, so callers may use them only after a true result.
  return false;
}

// A colour-scale index from the templates' indices (colour or text colour).
Pixel ScaleIndexPixel(const VarPart& v, int c, bool text, bool* valid) {
  *valid = v.ncols > 0 && v.colorscale;
  // Stays 0 when no pair encloses the value, which selects the first colour of the scale.
  double index = 0;
  int i;
  double t;
  if (v.nshapes > 1 && Bracket(v, c, &i, &t)) {
    double a = text ? v.varShapes[i].textcolor : v.varShapes[i].color;
    double b = text ? v.varShapes[i + 1].textcolor : v.varShapes[i + 1].color;
    // Indices 4 and 10 at fraction 0.25 give 5.5, which the cast at the end truncates to entry 5.
    index = a + (b - a) * t;
    // Written as a negated test so that a NaN also becomes 0 before the cast to int.
    if (!(index >= 0)) index = 0;
  }
  // An empty scale makes this -1, so the validity test has to stay ahead of the array read.
  if (index >= v.ncols) index = v.ncols - 1;
  if (!*valid) return 0;
  return v.colorscale[static_cast<int>(index)];
}

bool HaveGCs(Widget w) {
  VarPart& v = V(w)->var;
  PixPart& p = V(w)->pix;
  // The GCs are made on first need with the colours current at that moment; afterwards a non-null
  // p.gc short-circuits the call.
  return p.gc || ZaMakeTemplateGCs(w, p.foreground, v.textcolor, v.textfont, &p.gc, &v.textgc);
}

void SetTextFont(Widget w, XFontStruct* font) {
  VarPart& v = V(w)->var;
  ZaSetTemplateFont(w, font, &v.textfont, v.textgc);
}

// finish is false for the erasing pass, so the selection is dealt with once, after the new figure
// is drawn.
void DrawCurrent(Widget w, bool finish) {
  VarPart& v = V(w)->var;
  PixPart& p = V(w)->pix;
  ZaDrawTemplateFigure(w, p.gc, v.textgc,
                       {v.points, v.npts, v.drawmode, v.text, v.textmode, v.textfont, p.proj_x, p.proj_y});
  if (finish && (p.pixflags & ZaPIX_IS_SELECTED)) {
    // Cleared before the call, so the highlight method finds the gadget unselected.
    p.pixflags &= ~ZaPIX_IS_SELECTED;
    (*PixClass(w)->pix_class.highlight)(w, nullptr);
  }
}

void Morph(Widget w, int i, double t) {
  VarPart& v = V(w)->var;
  std::vector<ZaTemplate>& tp = v.templates->t;
  // The pair was found in the caller's list, but the points come from the projected copies, which
  // may be fewer.
  if (i + 1 >= static_cast<int>(tp.size())) return;
  int m = ZaMorphPoints(tp[static_cast<size_t>(i)], tp[static_cast<size_t>(i + 1)], t, v.points, v.allocated_pts,
                        "Var");
  if (m >= 0) v.npts = m;
}

void Offset(Widget w, double ox, double oy, bool morphed) {
  VarPart& v = V(w)->var;
  std::vector<ZaTemplate>& tp = v.templates->t;
  if (tp.empty()) return;
  int dx = ZaShortOf(ox), dy = ZaShortOf(oy);
  // Morphed points are shifted where they are. Otherwise the figure is rebuilt from the first
  // template, so repeated exposes with the same offset do not add up.
  if (morphed) {
    ZaShiftPoints(v.points, v.npts, dx, dy);
    return;
  }
  if (tp[0].pts.empty()) return;
  int n = ZaPlaceTemplatePoints(tp[0], dx, dy, v.points, v.allocated_pts, "Var");
  if (n >= 0) v.npts = n;
}

void VarExpose(Widget w, XEvent*, Region) {
  VarPart& v = V(w)->var;
  PixPart& p = V(w)->pix;
  if ((p.pixflags & ZaPIX_VISIBLE_NOT) || v.nshapes <= 0 || !v.varShapes) return;
  if (!HaveGCs(w)) return;
  Display* dpy = XtDisplayOfObject(w);
  bool colour = false, morph = false, xoff = false, yoff = false, zoff = false, text = false, textcolour = false;
  int mi = 0;
  double mt = 0;
  if (Column(v.varColorVal)) {
    bool valid;
    Pixel px = ScaleIndexPixel(v, v.varColorVal, false, &valid);
    if (valid && px != p.foreground) {
      p.foreground = px;
      colour = true;
    }
  }
  // The pair is only remembered here; the points must keep the old figure until it has been
  // erased.
  if (Column(v.varMorphVal) && Bracket(v, v.varMorphVal, &mi, &mt)) morph = true;
  double ox = 0, oy = 0;
  int i;
  double t;
  if (Column(v.varXOffsetVal) && Bracket(v, v.varXOffsetVal, &i, &t)) {
    const float *a = v.varShapes[i].xoffset, *b = v.varShapes[i + 1].xoffset;
    // The three offset columns add into one pixel displacement, each contributing to both x and y:
    // from (0, 0) to (10, 4) at 0.5 adds 5 and 2.
    ox += a[0] + (b[0] - a[0]) * t;
    oy += a[1] + (b[1] - a[1]) * t;
    xoff = true;
  }
  if (Column(v.varYOffsetVal) && Bracket(v, v.varYOffsetVal, &i, &t)) {
    const float *a = v.varShapes[i].yoffset, *b = v.varShapes[i + 1].yoffset;
    ox += a[0] + (b[0] - a[0]) * t;
    oy += a[1] + (b[1] - a[1]) * t;
    yoff = true;
  }
  if (Column(v.varZOffsetVal) && Bracket(v, v.varZOffsetVal, &i, &t)) {
    const float *a = v.varShapes[i].zoffset, *b = v.varShapes[i + 1].zoffset;
    ox += a[0] + (b[0] - a[0]) * t;
    oy += a[1] + (b[1] - a[1]) * t;
    zoff = true;
  }
  double text_value = 0;
  // Text shows the value itself, so it needs no enclosing pair of templates.
  if (Column(v.varTextVal) && v.varValues) {
    text_value = v.varValues[v.varTextVal - 1];
    text = true;
  }
  if (Column(v.varTextColorVal)) {
    bool valid;
    Pixel px = ScaleIndexPixel(v, v.varTextColorVal, true, &valid);
    if (valid && px != v.textcolor) {
      v.textcolor = px;
      textcolour = true;
    }
  }
  // A change of colour alone skips the erase, since the same figure is drawn over itself.
  if (morph || xoff || yoff || zoff || text) {
    // The old figure and text drawn again in the background remove them.
    XSetForeground(dpy, p.gc, v.background);
    XSetForeground(dpy, v.textgc, v.background);
    // Has to run before Morph, Offset and the new text overwrite what describes the old figure.
    DrawCurrent(w, false);
    XSetForeground(dpy, p.gc, p.foreground);
    XSetForeground(dpy, v.textgc, v.textcolor);
  } else {
    if (colour) XSetForeground(dpy, p.gc, p.foreground);
    if (textcolour) XSetForeground(dpy, v.textgc, v.textcolor);
  }
  if (morph) Morph(w, mi, mt);
  // Follows Morph, whose fresh points would otherwise replace the shifted ones.
  if (xoff || yoff || zoff) Offset(w, ox, oy, morph);
  // Six decimals are written, so 2.5 becomes "2.500000"; the bound cuts longer text to 49
  // characters and a zero byte.
  if (text && v.textmode != ZaTEXT_NODRAW) std::snprintf(v.text, 50, "%f", text_value);
  DrawCurrent(w, true);
}

void Project(Widget w) {
  VarPart& v = V(w)->var;
  PixPart& p = V(w)->pix;
  if (v.nshapes <= 0 || !v.varShapes || (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT))) return;
  Widget draw = Draw(w);
  ZaPointsTransform many = ZaPointsTransformOf(p.pixflags, true);
  ZaPointTransform one = ZaPositionTransformOf(p.pixflags, true);
  int sx, sy, sz;
  one(draw, p.pixX, p.pixY, p.pixZ, &sx, &sy, &sz);
  sx = ZaPlacedPixel(sx);
  sy = ZaPlacedPixel(sy);
  p.proj_x = static_cast<Position>(sx);
  p.proj_y = static_cast<Position>(sy);
  p.proj_z = static_cast<float>(sz);
  // A 20 pixel square centred on the place: a centre at x = 100 gives a box starting at 90.
  p.box_x = static_cast<Position>(sx - 10);
  p.box_y = static_cast<Position>(sy - 10);
  p.box_w = p.box_h = 20;
  // For pixel and percent coordinates the origin is the draw's lower left corner; otherwise it is
  // the projection of world zero.
  int x0 = 0, y0 = draw->core.height, z0;
  if (!(p.pixflags & (ZaPIX_PIXEL_COORDS | ZaPIX_PERCENT_COORDS))) one(draw, 0, 0, 0, &x0, &y0, &z0);
  x0 = ZaPlacedPixel(x0);
  y0 = ZaPlacedPixel(y0);
  // Displacement of the gadget from that origin: in a draw 300 high, a pixel place of (120, 250)
  // gives 120 and -50.
  int bx = sx - x0, by = sy - y0;
  std::vector<ZaTemplate>& tp = v.templates->t;
  // nshapes is positive here, so tp[0] below exists.
  tp.resize(static_cast<size_t>(v.nshapes));
  for (int i = 0; i < v.nshapes; i++) {
    varShape& s = v.varShapes[i];
    ZaTemplate& t = tp[static_cast<size_t>(i)];
    ZaReadTemplate(s.shape, t);
    ZaTemplateOffsets(draw, one, t, x0, y0, s);
    ZaProjectTemplatePoints(draw, many, t, bx, by);
  }
  const ZaTemplate& t0 = tp[0];
  int n = ZaFirstTemplatePoints(t0, v.points, v.allocated_pts, "Var");
  if (n >= 0) v.npts = n;
  v.drawmode = t0.drawmode;
  std::snprintf(v.text, 50, "%s", t0.text.c_str());
  v.textcolor = t0.textcolor;
  SetTextFont(w, t0.font);
  p.foreground = t0.foreground;
  Display* dpy = XtDisplayOfObject(w);
  // Before the first expose there may be no GCs yet; they then pick up these colours when HaveGCs
  // makes them.
  if (p.gc) XSetForeground(dpy, p.gc, p.foreground);
  if (v.textgc) XSetForeground(dpy, v.textgc, v.textcolor);
}

void ClassInitialize() {
  // Registered under the type name that the varmode resource declares, so its string default
  // "shape" can be converted.
  XtSetTypeConverter(XtRString, "Varmode", ZaCvtStringToVarmode, nullptr, 0, XtCacheNone, nullptr);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  VarPart& v = V(new_widget)->var;
  PixPart& p = V(new_widget)->pix;
  v.varmode = 1;
  ZaStartFigure(new_widget, v, v.allocated_pts);
  // Null tells HaveGCs that the GCs are still to be made.
  p.gc = nullptr;
  // Held by pointer because Xt allocates and copies widget records as raw memory, without running
  // constructors; Destroy deletes it.
  v.templates = new ZaVarTemplates;
}

void Destroy(Widget w) {
  VarPart& v = V(w)->var;
  PixPart& p = V(w)->pix;
  ZaFreeFigure(w, v, &p.gc);
  delete v.templates;
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  VarPart &cur = V(current)->var, &nw = V(new_widget)->var;
  PixPart &pcur = V(current)->pix, &pnw = V(new_widget)->pix;
  if (nw.nshapes != cur.nshapes || nw.varShapes != cur.varShapes || nw.shapeflag != cur.shapeflag) {
    ZaGrowPoints(&nw.points, &nw.allocated_pts, ZaLargestTemplate(nw.varShapes, nw.nshapes));
    // Returned to 0 so that setting the same non-zero flag again counts as another change.
    nw.shapeflag = 0;
  }
  // varValues is compared as a pointer, so numbers edited in place are not noticed here; they are
  // read at the next expose.
  if (nw.varmode != cur.varmode || pnw.pixX != pcur.pixX || pnw.pixY != pcur.pixY || pnw.pixZ != pcur.pixZ ||
      nw.nshapes != cur.nshapes || nw.varShapes != cur.varShapes || nw.varValues != cur.varValues ||
      nw.varMorphVal != cur.varMorphVal || nw.varXOffsetVal != cur.varXOffsetVal ||
      nw.varYOffsetVal != cur.varYOffsetVal || nw.varZOffsetVal != cur.varZOffsetVal ||
      nw.varLineThicknessVal != cur.varLineThicknessVal) {
    Project(new_widget);
    return (pnw.pixflags & ZaPIX_UPDATE_ALL_ON_SET) ? True : False;
  }
  return False;
}

}  // namespace

VarClassRec varClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Var",
        .widget_size = sizeof(VarRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = VarExpose,
        .set_values = SetValues,
    }),
    {.project = Project},
    {
        /* extension */ nullptr,
    },
};
WidgetClass varObjectClass = reinterpret_cast<WidgetClass>(&varClassRec);

void ZaUpdateVar(Widget var) {
  // The event and region can be null because VarExpose ignores both.
  if (var && XtIsSubclass(var, varObjectClass)) VarExpose(var, nullptr, nullptr);
}

void ZaProjectVar(Widget var) {
  if (!var || !XtIsSubclass(var, varObjectClass)) return;
  Project(var);
  VarExpose(var, nullptr, nullptr);
}

int ZaDisplayModeCode(const char* s) {
  if (!s) return -1;
  // These five names share code 1; matching is exact, including case.
  static const char* const ones[] = {"shape", "colorview", "boxview", "fillboxview", "colorboxview"};
  for (const char* one : ones)
    if (std::strcmp(s, one) == 0) return 1;
  if (std::strcmp(s, "graph") == 0) return 2;
  if (std::strcmp(s, "surface") == 0) return 3;
  if (std::strcmp(s, "contour") == 0) return 4;
  return -1;
}

Boolean ZaCvtStringToVarmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  const char* s = from ? reinterpret_cast<const char*>(from->addr) : nullptr;
  int mode = ZaDisplayModeCode(s);
  if (mode < 0) {
    XtDisplayStringConversionWarning(dpy, const_cast<char*>(s ? s : ""), const_cast<char*>("XtRVarmode"));
    return False;
  }
  // Static, so its address stays valid after the converter returns.
  static int result;
  return ZaStoreConvertedInt(to, mode, &result);
}
