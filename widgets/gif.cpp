// The Gif gadget: reads its picture whenever the file name changes and
// copies it onto the draw's window around its projected position.
#include "widgets/gifP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "widgets/coredraw.h"
#include "widgets/xgifload.h"
#include "widgets/zanto.h"

namespace {

// Shows a rectangle of a loaded picture in the parent's window, centred on the gadget's projected
// position. Initialize takes copies of the texts and a GC but loads nothing; SetValues loads when
// the text of the file name differs. Project turns the position into a pixel centre and a hit box,
// and GifExpose copies pixels around that same centre, so it relies on a projection having been
// made. Both the box and the copied rectangle are sized from wx and wy, whose addresses are also
// handed to the loader.
GifObject G(Widget w) { return reinterpret_cast<GifObject>(w); }
Widget Draw(Widget gadget) { return XtParent(gadget); }

#define OFFSET(field) offsetof(GifRec, gif.field)
#define STR(s) const_cast<String>(s)
XtResource resources[] = {
    {STR(XtNfilename), STR("Filename"), STR(XtRString), sizeof(String), OFFSET(filename), STR(XtRString),
     STR("image.gif")},
    {STR(XtNfileformat), STR("Fileformat"), STR(XtRString), sizeof(String), OFFSET(fileformat), STR(XtRString),
     STR("gif")},
    {STR(XtNstoremode), STR("Storemode"), STR(XtRString), sizeof(String), OFFSET(storemode), STR(XtRString),
     STR("mem")},
    {STR(XtNrescaleable), STR("Rescaleable"), STR(XtRBoolean), sizeof(Boolean), OFFSET(rescaleable), STR(XtRString),
     STR("FALSE")},
    {STR(XtNvalue), STR(XtCValue), STR(XtRString), sizeof(String), OFFSET(value), STR(XtRString), STR("none")},
    {STR(XtNsrcx), STR("Srcx"), STR(XtRInt), sizeof(int), OFFSET(srcx), STR(XtRString), STR("0")},
    {STR(XtNsrcy), STR("Srcy"), STR(XtRInt), sizeof(int), OFFSET(srcy), STR(XtRString), STR("0")},
    {STR(XtNdstx), STR("Dstx"), STR(XtRInt), sizeof(int), OFFSET(dstx), STR(XtRString), STR("0")},
    {STR(XtNdsty), STR("Dsty"), STR(XtRInt), sizeof(int), OFFSET(dsty), STR(XtRString), STR("0")},
    {STR(XtNwx), STR("Wx"), STR(XtRInt), sizeof(int), OFFSET(wx), STR(XtRString), STR("100")},
    {STR(XtNwy), STR("Wy"), STR(XtRInt), sizeof(int), OFFSET(wy), STR(XtRString), STR("100")},
};
#undef OFFSET

// Initialize, SetValues and Destroy all walk this table. A text field added to GifPart must be
// listed here too, or it would go on pointing at memory the gadget does not own.
String GifPart::*const kTexts[] = {&GifPart::filename, &GifPart::fileformat, &GifPart::storemode, &GifPart::value};

// Two nulls count as equal and a null differs from every string, since strcmp must not be given a
// null.
bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// XDestroyImage frees the pixel data with the structure. The null left behind makes a second call
// harmless and GifExpose draw nothing.
void DropPicture(GifObject g) {
  if (g->gif.image) XDestroyImage(g->gif.image);
  g->gif.image = nullptr;
}

// Sizes held to what a hit box and an X request can carry.
int Side(int n) { return std::clamp(n, 0, 32767); }

// With either flag set, the earlier projection and hit box stay as they were.
void Project(Widget w) {
  GifObject g = G(w);
  PixPart& p = g->pix;
  if (p.pixflags & (ZaPIX_VISIBLE_NOT | ZaPIX_RESIZABLE_NOT)) return;
  int px, py, pz;
  // Positions are world coordinates or, with poffset, pixels; never percent.
  if (p.pixflags & ZaPIX_PIXEL_OFFSET)
    PixelTransformPoint(Draw(w), p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
  else
    ZaTransformPoint(Draw(w), p.pixX, p.pixY, p.pixZ, &px, &py, &pz);
  // Tested on the full ints, before they are narrowed to Position. The emptied box keeps a gadget
  // without a pixel from being hit at its old place.
  g->gif.nowhere = px == ZaPIXEL_GAP || py == ZaPIXEL_GAP;
  if (g->gif.nowhere) {
    p.box_x = p.box_y = 0;
    p.box_w = p.box_h = 0;
    return;
  }
  int wx = Side(g->gif.wx), wy = Side(g->gif.wy);
  p.proj_x = static_cast<Position>(px);
  p.proj_y = static_cast<Position>(py);
  p.proj_z = static_cast<float>(pz);
  p.box_w = static_cast<Dimension>(wx);
  p.box_h = static_cast<Dimension>(wy);
  // With px = 200 and wx = 101 the box starts at 200 - 50 = 150 and ends at 250. GifExpose halves
  // the same way, so picture and box agree.
  p.box_x = static_cast<Position>(px - wx / 2);
  p.box_y = static_cast<Position>(py - wy / 2);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  GifObject g = G(new_widget);
  for (auto text : kTexts)
    if (g->gif.*text) g->gif.*text = XtNewString(g->gif.*text);
  g->gif.image = nullptr;
  g->gif.nowhere = False;
  XGCValues v{};
  v.function = GXcopy;
  v.foreground = g->pix.foreground;
  g->pix.gc = XtGetGC(Draw(new_widget), GCFunction | GCForeground, &v);
}

void Destroy(Widget w) {
  GifObject g = G(w);
  if (g->pix.gc) XtReleaseGC(Draw(w), g->pix.gc);
  DropPicture(g);
  for (auto text : kTexts) XtFree(g->gif.*text);
}

// The picture goes straight onto the window: it is not part of a printed
// page.
void GifExpose(Widget w, XEvent*, Region) {
  GifObject g = G(w);
  Widget draw = Draw(w);
  XImage* pic = g->gif.image;
  if (!XtIsRealized(draw) || pic == nullptr || g->gif.nowhere || g->pix.gc == nullptr) return;
  // XPutImage on a drawable of another depth is a BadMatch error, so such a picture is skipped.
  if (pic->depth != static_cast<int>(draw->core.depth)) return;
  int wx = Side(g->gif.wx), wy = Side(g->gif.wy);
  // Only the part of the rectangle that lies inside the picture is copied.
  long x0 = std::max(g->gif.srcx, 0), y0 = std::max(g->gif.srcy, 0);
  // With srcx = -10, wx = 100 and a picture 60 wide, x0 is 0 and x1 is min(90, 60) = 60: 60
  // columns are copied.
  long x1 = std::min<long>(static_cast<long>(g->gif.srcx) + wx, pic->width);
  long y1 = std::min<long>(static_cast<long>(g->gif.srcy) + wy, pic->height);
  if (x1 <= x0 || y1 <= y0) return;
  // What was cut off at the left moves the target right. With proj_x = 200, wx = 100 and srcx =
  // -10, dx is 200 - 50 + 10 = 160.
  long dx = g->pix.proj_x - wx / 2 + (x0 - g->gif.srcx);
  long dy = g->pix.proj_y - wy / 2 + (y0 - g->gif.srcy);
  XPutImage(ZkDisplay(), XtWindow(draw), g->pix.gc, pic, static_cast<int>(x0), static_cast<int>(y0),
            static_cast<int>(dx), static_cast<int>(dy), static_cast<unsigned int>(x1 - x0),
            static_cast<unsigned int>(y1 - y0));
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  GifObject cur = G(current), nw = G(new_widget);
  // Must be compared before the loop below, which frees the old strings.
  bool load = !SameText(cur->gif.filename, nw->gif.filename);
  for (auto text : kTexts)
    if (nw->gif.*text != cur->gif.*text) {
      nw->gif.*text = nw->gif.*text ? XtNewString(nw->gif.*text) : nullptr;
      XtFree(cur->gif.*text);
    }
  Boolean result = False;
  if (load) {
    // Both records hold the same image pointer, so the one in cur is stale from here on.
    DropPicture(nw);
    nw->gif.image = XGIFLoad(nw->gif.filename, new_widget, &nw->gif.wx, &nw->gif.wy);
    // The old picture may lie outside the new one: the draw repaints whole.
    ZaDrawForceExpose(Draw(new_widget));
    result = True;
  }
  const PixPart &a = cur->pix, &b = nw->pix;
  // Written as negated equality so that a NaN coordinate counts as changed.
  if (!(a.pixX == b.pixX) || !(a.pixY == b.pixY) || !(a.pixZ == b.pixZ)) {
    Project(new_widget);
    return True;
  }
  return result;
}

// Answers with the hit box of the last projection. A proposal that names neither position nor size
// is accepted as it is.
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* preferred) {
  const PixPart& p = G(w)->pix;
  preferred->request_mode = CWX | CWY | CWWidth | CWHeight;
  preferred->x = p.box_x;
  preferred->y = p.box_y;
  preferred->width = p.box_w;
  preferred->height = p.box_h;
  if (proposed == nullptr || !(proposed->request_mode & (CWX | CWY | CWWidth | CWHeight))) return XtGeometryYes;
  bool same = proposed->x == preferred->x && proposed->y == preferred->y && proposed->width == preferred->width &&
              proposed->height == preferred->height;
  return same ? XtGeometryYes : XtGeometryAlmost;
}

void ClassInitialize() {}

}  // namespace

GifClassRec gifClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Gif",
        .widget_size = sizeof(GifRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = GifExpose,
        .set_values = SetValues,
        .query_geometry = QueryGeometry,
    }),
    {.project = Project},
    {nullptr},
};
WidgetClass gifObjectClass = reinterpret_cast<WidgetClass>(&gifClassRec);
#undef STR
