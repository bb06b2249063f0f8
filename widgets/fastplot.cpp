// The FastPlot widget: axes, ticks, labels and a client-owned trace; runs of
// points are drawn and erased straight into the window so that a running
// trace costs only the points that changed.
#include "widgets/fastplotP.h"

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "widgets/keywords.h"
#include "widgets/widget_class.h"

namespace {

// The screen's black, shared by every FastPlot as its first colorptr target.
int blackfg = 0;

// The cast is valid only for widgets whose record begins with a FastPlotRec, that is FastPlots and
// their subclasses.
FastPlotWidget F(Widget w) { return reinterpret_cast<FastPlotWidget>(w); }

#define OFFSET(field) offsetof(FastPlotRec, fastplot.field)
#define STR(s) const_cast<String>(s)
// The default is text that the Intrinsics convert to int when the widget is created, and the field
// named must be an int member of FastPlotPart.
#define INT_RESOURCE(name, cls, field, def) \
  {STR(name), STR(cls), STR(XtRInt), sizeof(int), OFFSET(field), STR(XtRString), const_cast<char*>(def)}
#define TEXT_RESOURCE(name, field) \
  {STR(name), STR(XtCLabel), STR(XtRString), sizeof(String), OFFSET(field), STR(XtRImmediate), nullptr}
// With reset_flag at 0 a new widget stays blank until the client sets it. The default tick
// position (0, -1) lies outside the borders; the first Pan clamps it into the plot area.
XtResource resources[] = {
    INT_RESOURCE(XtNht, "Position", ht, "100"),
    INT_RESOURCE(XtNwid, "Position", wid, "100"),
    INT_RESOURCE(XtNlborder, "Position", lborder, "20"),
    INT_RESOURCE(XtNrborder, "Position", rborder, "0"),
    INT_RESOURCE(XtNtborder, "Position", tborder, "0"),
    INT_RESOURCE(XtNbborder, "Position", bborder, "20"),
    INT_RESOURCE(XtNnpts, "Npts", npts, "32"),
    {STR(XtNpts), STR("Pts"), STR(XtRPointer), sizeof(XPoint*), OFFSET(pts), STR(XtRImmediate), nullptr},
    INT_RESOURCE(XtNnnewpts, "Npts", nnewpts, "1"),
    INT_RESOURCE(XtNringpts, "Index", ringpts, "0"),
    INT_RESOURCE(XtNoverlay_flag, "Flag", overlay_flag, "0"),
    INT_RESOURCE(XtNline_flag, "Flag", line_flag, "0"),
    INT_RESOURCE(XtNplotmode, XtCValue, plotmode, "0"),
    INT_RESOURCE(XtNreset_flag, "Flag", reset_flag, "0"),
    {STR(XtNcolorptr), STR("Ptr"), STR(XtRPointer), sizeof(int*), OFFSET(colorptr), STR(XtRImmediate), nullptr},
    INT_RESOURCE(XtNxval, XtCValue, xval, "0"),
    INT_RESOURCE(XtNyval, XtCValue, yval, "-1"),
    INT_RESOURCE(XtNxaxis_flag, "Flag", xaxis_flag, "1"),
    INT_RESOURCE(XtNyaxis_flag, "Flag", yaxis_flag, "1"),
    TEXT_RESOURCE(XtNtitle, title),
    TEXT_RESOURCE(XtNxtextmax, xtextmax),
    TEXT_RESOURCE(XtNxtextmid, xtextmid),
    TEXT_RESOURCE(XtNxtextmin, xtextmin),
    TEXT_RESOURCE(XtNytextmax, ytextmax),
    TEXT_RESOURCE(XtNytextmid, ytextmid),
    TEXT_RESOURCE(XtNytextmin, ytextmin),
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback), STR(XtRCallback),
     nullptr},
};
#undef INT_RESOURCE
#undef TEXT_RESOURCE
#undef OFFSET

// Initialize, SetValues and Destroy loop over this table to copy and free the texts, so a new text
// field has to be added here as well as to the resources.
String FastPlotPart::*const kTexts[] = {&FastPlotPart::title,    &FastPlotPart::xtextmax, &FastPlotPart::xtextmid,
                                         &FastPlotPart::xtextmin, &FastPlotPart::ytextmax, &FastPlotPart::ytextmid,
                                         &FastPlotPart::ytextmin};

void Pan(Widget w, XEvent* event, String* params, Cardinal* num_params);
void DoKeyPress(Widget w, XEvent* event, String* params, Cardinal* num_params);
void Notify(Widget w, XEvent* event, String* params, Cardinal* num_params);

XtActionsRec actions[] = {
    {STR("pan"), Pan},
    {STR("dokeypress"), DoKeyPress},
    {STR("notify"), Notify},
};

// The arrow keys stand before the general <Key> line because the translation manager takes the
// first match; the other way round they would reach dokeypress.
const char translations[] =
    " <Key>Left:\tpan(-1,0)\t\n  <Key>Right:      pan(1,0)\t\n  <Key>Down:       pan(0,-1)       \n  <Key>Up:   "
    "pan(0,1)      \n  <Key>:\tdokeypress()\t\n  <BtnDown>: notify()\t\n";

// A window exists only after realization, so drawing routines test this before they touch
// XtWindow.
bool CanDraw(Widget w) { return F(w)->fastplot.reset_flag != 0 && XtIsRealized(w); }

// Drawing in the background pixel erases the ticks. They start one pixel beyond the axis lines, so
// erasing leaves the axes whole: with ht 100 and bborder 20 the x axis lies at y 81 and its tick
// runs from 82 to 85.
void Ticks(Widget w, unsigned long pixel) {
  FastPlotWidget fp = F(w);
  Display* dpy = XtDisplay(w);
  GC gc = fp->fastplot.gc;
  XSetForeground(dpy, gc, pixel);
  int base = fp->fastplot.ht - fp->fastplot.bborder;
  if (fp->fastplot.xaxis_flag) XDrawLine(dpy, XtWindow(w), gc, fp->fastplot.xval, base + 2, fp->fastplot.xval, base + 5);
  if (fp->fastplot.yaxis_flag)
    XDrawLine(dpy, XtWindow(w), gc, fp->fastplot.lborder - 2, fp->fastplot.yval, fp->fastplot.lborder - 5,
              fp->fastplot.yval);
}

// The callers pass static records, so a callback that needs the values later has to copy them
// before the same caller reports again.
void CallCallbacks(Widget w, ZaEventInfo* info) { XtCallCallbacks(w, XtNcallback, info); }

// The run [first, first + count) cut to the points the client declared.
bool ClipRun(const FastPlotWidget fp, int* first, int* count) {
  if (fp->fastplot.pts == nullptr || fp->fastplot.npts <= 0) return false;
  long lo = std::max(*first, 0);
  // The sum is taken in long, which keeps it from overflowing where long is wider than int. With
  // npts 32, a run of 10 from 30 becomes 2 points from 30, and a run of 5 from -3 becomes 2 points
  // from 0.
  long hi = std::min<long>(static_cast<long>(*first) + *count, fp->fastplot.npts);
  if (hi <= lo) return false;
  *first = static_cast<int>(lo);
  *count = static_cast<int>(hi - lo);
  return true;
}

void DrawRun(Widget w, unsigned long pixel, int first, int count) {
  if (!CanDraw(w)) return;
  FastPlotWidget fp = F(w);
  // Stepping back one point includes the segment that joins this run to the one before: first 10,
  // count 5 becomes first 9, count 6, which gives five segments. Erasing takes the same step and
  // so removes that joint too.
  if (fp->fastplot.line_flag && first > 0) {
    first--;
    count++;
  }
  if (!ClipRun(fp, &first, &count)) return;
  Display* dpy = XtDisplay(w);
  // Ticks, Redisplay and this function share one GC, so each sets the foreground before it draws.
  XSetForeground(dpy, fp->fastplot.gc, pixel);
  if (fp->fastplot.line_flag)
    XDrawLines(dpy, XtWindow(w), fp->fastplot.gc, fp->fastplot.pts + first, count, CoordModeOrigin);
  else
    XDrawPoints(dpy, XtWindow(w), fp->fastplot.gc, fp->fastplot.pts + first, count, CoordModeOrigin);
}

void ClassInitialize() {
  XtSetTypeConverter(XtRInt, XtRString, ZaCvtIntToString, nullptr, 0, XtCacheNone, nullptr);
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  FastPlotWidget fp = F(new_widget);
  // The client's strings may not outlive the call, and SetValues and Destroy later free these
  // fields, so they must hold heap copies or null.
  for (auto text : kTexts)
    if (fp->fastplot.*text) fp->fastplot.*text = XtNewString(fp->fastplot.*text);
  blackfg = static_cast<int>(BlackPixelOfScreen(XtScreen(new_widget)));
  fp->fastplot.gc = ZaCreateBlackGC(new_widget);
  fp->fastplot.colorptr = &blackfg;
}

void Destroy(Widget w) {
  FastPlotWidget fp = F(w);
  // XtFree ignores null, so texts that were never set need no test.
  for (auto text : kTexts) XtFree(fp->fastplot.*text);
  XFreeGC(XtDisplay(w), fp->fastplot.gc);
}

// The drawing code measures from wid and ht, so they must follow the Core size. The trace is in
// window pixels and is not rescaled here; the callback is the client's chance to recompute its
// points. SetValues calls this too.
void Resize(Widget w) {
  static char fields[] = "xgeom ygeom hgeom wgeom wid ht";
  static ZaEventInfo info;
  FastPlotWidget fp = F(w);
  fp->fastplot.wid = w->core.width;
  fp->fastplot.ht = w->core.height;
  info.bits = ZaFIELDS_CHANGED;
  info.ret = fields;
  CallCallbacks(w, &info);
}

// The exposed region is ignored and everything is drawn again. The trace comes out in the widget's
// foreground, whereas ZaUpdateFastPlot draws with the pixel behind colorptr.
void Redisplay(Widget w, XEvent*, Region) {
  if (!CanDraw(w)) return;
  FastPlotWidget fp = F(w);
  const FastPlotPart& p = fp->fastplot;
  Display* dpy = XtDisplay(w);
  Window win = XtWindow(w);
  GC gc = p.gc;
  unsigned long fg = fp->zacore.fg;
  XSetForeground(dpy, gc, fg);
  // The axes run one pixel outside the plot area. At 100 by 100 with the default borders, the x
  // axis goes from (19,81) to (100,81) and the y axis from (19,80) to (19,0).
  if (p.xaxis_flag) XDrawLine(dpy, win, gc, p.lborder - 1, p.ht - p.bborder + 1, p.wid - p.rborder, p.ht - p.bborder + 1);
  if (p.yaxis_flag) XDrawLine(dpy, win, gc, p.lborder - 1, p.ht - p.bborder, p.lborder - 1, p.tborder);
  Ticks(w, fg);
  XSetForeground(dpy, gc, fg);
  // Labels sit at fixed offsets, without measuring the text: in a 100 by 100 window the title
  // starts at (30,15) and xtextmax at (80,98).
  int W = w->core.width, H = w->core.height;
  struct Place {
    const char* text;
    int x, y;
  } places[] = {
      {p.title, W / 2 - 20, 15},   {p.xtextmin, 20, H - 2}, {p.xtextmid, W / 2 - 20, H - 2},
      {p.xtextmax, W - 20, H - 2}, {p.ytextmin, 2, H - 20}, {p.ytextmid, 2, H / 2},
      {p.ytextmax, 2, 15},
  };
  for (const Place& at : places)
    if (at.text && *at.text) XDrawString(dpy, win, gc, at.x, at.y, at.text, static_cast<int>(std::strlen(at.text)));
  int first = 0, count = p.npts;
  // Without points the axes, ticks and labels drawn above still remain.
  if (!ClipRun(fp, &first, &count)) return;
  if (p.line_flag)
    XDrawLines(dpy, win, gc, p.pts, count, CoordModeOrigin);
  else
    XDrawPoints(dpy, win, gc, p.pts, count, CoordModeOrigin);
}

// A step as base-10 text; no number reads as 0, and the step is held to the
// range of window coordinates.
int ReadStep(const char* text) {
  if (text == nullptr) return 0;
  // strtol saturates on overflow, and the clamp then makes the narrowing cast harmless: "70000"
  // gives 32767.
  long v = std::strtol(text, nullptr, 10);
  return static_cast<int>(std::clamp(v, -32768L, 32767L));
}

void Pan(Widget w, XEvent*, String* params, Cardinal* num_params) {
  static char fields[] = "xval yval";
  static ZaEventInfo info;
  if (num_params == nullptr || *num_params != 2) return;
  int dx = ReadStep(params[0]), dy = ReadStep(params[1]);
  FastPlotWidget fp = F(w);
  FastPlotPart& p = fp->fastplot;
  bool draw = CanDraw(w);
  // The old ticks must be erased before xval and yval change, because Ticks draws at whatever
  // position the fields hold.
  if (draw) Ticks(w, w->core.background_pixel);
  p.xval += dx;
  // Window y grows downwards, so a positive dy, as sent by the Up key, lowers yval.
  p.yval -= dy;
  // The ticks stop at the borders: with wid 100 and rborder 0, a step right from 100 gives 101 and
  // is set back to 100.
  if (p.xval > p.wid - p.rborder)
    p.xval = p.wid - p.rborder;
  else if (p.xval < p.lborder)
    p.xval = p.lborder;
  if (p.yval > p.ht - p.bborder)
    p.yval = p.ht - p.bborder;
  else if (p.yval < p.tborder)
    p.yval = p.tborder;
  if (draw) Ticks(w, fp->zacore.fg);
  // Callbacks run twice, first for the changed fields and then as a key event, with ret still
  // naming the fields. This happens even when clamping left the ticks where they were.
  info.bits = ZaFIELDS_CHANGED;
  info.ret = fields;
  CallCallbacks(w, &info);
  info.bits = ZaKEY;
  CallCallbacks(w, &info);
}

void DoKeyPress(Widget w, XEvent* event, String*, Cardinal*) {
  static char text[2];
  static ZaEventInfo info;
  if (event == nullptr || event->type != KeyPress) return;
  char c = 0;
  KeySym sym = NoSymbol;
  int n = XLookupString(&event->xkey, &c, 1, &sym, nullptr);
  // Keysyms of modifiers, function keys and keys such as Return lie above 255 and end here without
  // a callback.
  if (sym < 32 || sym > 255) return;
  text[0] = n > 0 ? c : '\0';
  text[1] = '\0';
  info.bits = ZaKEY;
  info.ret = text;
  // The character code also travels in time, as a signed value: Ctrl-C gives 3, and byte 0xE9
  // gives -23.
  info.time = static_cast<signed char>(text[0]);
  CallCallbacks(w, &info);
}

void Notify(Widget w, XEvent* event, String*, Cardinal*) {
  static char empty[] = "";
  static ZaEventInfo info;
  // One press time for the whole process; a double click does not replace it.
  static bool have_press = false;
  static Time last_press = 0;
  if (event == nullptr || event->type != ButtonPress) return;
  const XButtonEvent& b = event->xbutton;
  int bits = ZaPRESS | ZaButtonBit(b.button);
  // Server times are in milliseconds. Presses at 1000, 1300 and 1500 count as single, double and
  // single, since the third is 500 after the stored 1000. The >= test keeps the unsigned
  // difference from wrapping when the server clock starts over.
  if (have_press && b.time >= last_press && b.time - last_press <= 399) {
    bits |= ZaDOUBLE;
  } else {
    last_press = b.time;
    have_press = true;
  }
  info.bits = bits;
  info.ret = empty;
  info.x = static_cast<float>(b.x);
  info.y = static_cast<float>(b.y);
  info.z = 0;
  CallCallbacks(w, &info);
}

Boolean SetValues(Widget current, Widget request, Widget new_widget, ArgList, Cardinal*) {
  FastPlotWidget cur = F(current), req = F(request), nw = F(new_widget);
  for (auto text : kTexts)
    if (nw->fastplot.*text != cur->fastplot.*text) {
      // Pointers are compared, not contents. The new text is copied before the old one is freed,
      // since it may point into the old copy.
      nw->fastplot.*text = nw->fastplot.*text ? XtNewString(nw->fastplot.*text) : nullptr;
      XtFree(cur->fastplot.*text);
    }
  // Compared as the widget always has: the top border against the current
  // bottom one and the other way round.
  if (req->fastplot.lborder == cur->fastplot.lborder && req->fastplot.rborder == cur->fastplot.rborder &&
      req->fastplot.bborder == cur->fastplot.tborder && req->fastplot.tborder == cur->fastplot.bborder)
    return False;
  for (int FastPlotPart::*border : {&FastPlotPart::lborder, &FastPlotPart::rborder, &FastPlotPart::tborder,
                                    &FastPlotPart::bborder})
    if (req->fastplot.*border < 0) {
      nw->fastplot.*border = 0;
      return False;
    }
  // This refreshes wid and ht and informs the callbacks before True makes the Intrinsics clear and
  // expose the window.
  Resize(new_widget);
  return True;
}

}  // namespace

Boolean ZaCvtIntToString(Display*, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // The buffer is static so that the text outlives the call; the next conversion overwrites it.
  static char buffer[50];
  if (from == nullptr || from->addr == nullptr || to == nullptr) return False;
  std::snprintf(buffer, sizeof buffer, "%d", *reinterpret_cast<int*>(from->addr));
  return ZaStoreConvertedText(to, buffer);
}

void ZaUpdateFastPlot(Widget w, int first, int count) {
  if (w == nullptr) return;
  FastPlotWidget fp = F(w);
  // The pixel is read afresh on each call, so the client can recolour new points by writing to its
  // int. The cast through unsigned int below prevents sign extension: -1 becomes 0xFFFFFFFF even
  // where long has 64 bits.
  int pixel = fp->fastplot.colorptr ? *fp->fastplot.colorptr : blackfg;
  DrawRun(w, static_cast<unsigned long>(static_cast<unsigned int>(pixel)), first, count);
}

// Call this while pts still holds the old coordinates; once they are overwritten, the old pixels
// can no longer be found.
void ZaUndrawFastPlot(Widget w, int first, int count) {
  if (w == nullptr) return;
  DrawRun(w, w->core.background_pixel, first, count);
}

FastPlotClassRec fastplotClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&zacoreClassRec),
        .class_name = "FastPlot",
        .widget_size = sizeof(FastPlotRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .resize = Resize,
        .expose = Redisplay,
        .set_values = SetValues,
        .tm_table = translations,
    }),
    {nullptr},
    {nullptr},
};
WidgetClass fastplotWidgetClass = reinterpret_cast<WidgetClass>(&fastplotClassRec);
#undef STR
