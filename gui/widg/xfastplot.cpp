// The xfastplot element: a live trace. Samples arriving by message go
// straight into the FastPlot widget's point array as window pixels; each step
// erases the points about to be replaced (drawing them in the background)
// and draws the new ones, with no redraw of the window. The messages bound
// at RESET and two flags choose one of six modes: roll, oscilloscope, ring,
// x-y ring, waveform and x-y waveform.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>

#include "gui/widg/widg.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "widgets/form.h"
#include "widgets/fastplot.h"
#include "widgets/frame.h"
#include "widgets/zanto.h"

static_assert(sizeof(fastplot_point) == sizeof(XPoint) && offsetof(fastplot_point, x) == offsetof(XPoint, x) &&
                  offsetof(fastplot_point, y) == offsetof(XPoint, y),
              "the point array is the widget's XPoint array");

namespace {

// Message types.
constexpr int NPLOT = 0;     // yvalues, npts, ptindex
constexpr int WAVEPLOT = 1;  // yvalues, npts
constexpr int XPLOT = 2;     // xvalue
constexpr int COLOR = 3;     // color_int
// UPDATE_DT (4) is accepted and ignored.

// Bits of `pm`.
constexpr int kNplot = 1, kWaveplot = 2, kXplot = 4;

enum Mode { kRoll = 1, kOscope = 2, kRing = 3, kXYRing = 4, kWave = 5, kXYWave = 6 };

// Field and resource rows. Scripts may set the rows of their own fields;
// XUPDATE reads back besides them the size and the marker pixels. The point
// array, the colour address, the point count and the drawing state are the
// element's own business: neither a script nor a read-back may replace them.
const KZconvert kSetTable[] = {
    {"lborder", "lborder"},   {"rborder", "rborder"},       {"tborder", "tborder"},
    {"bborder", "bborder"},   {"nnewpts", "nnewpts"},       {"overlay_flag", "overlay_flag"},
    {"line_flag", "line_flag"}, {"xaxis_flag", "xaxis_flag"}, {"yaxis_flag", "yaxis_flag"},
    {"title", "title"},       {"xtextmax", "xtextmax"},     {"xtextmid", "xtextmid"},
    {"xtextmin", "xtextmin"}, {"ytextmax", "ytextmax"},     {"ytextmid", "ytextmid"},
    {"ytextmin", "ytextmin"},
};
constexpr int kSetRows = static_cast<int>(sizeof kSetTable / sizeof kSetTable[0]);

const KZconvert kReadTable[] = {
    {"ht", "ht"},
    {"wid", "wid"},
    {"lborder", "lborder"},
    {"rborder", "rborder"},
    {"tborder", "tborder"},
    {"bborder", "bborder"},
    {"nnewpts", "nnewpts"},
    {"overlay_flag", "overlay_flag"},
    {"line_flag", "line_flag"},
    {"sxval", "xval"},
    {"syval", "yval"},
    {"xaxis_flag", "xaxis_flag"},
    {"yaxis_flag", "yaxis_flag"},
    {"title", "title"},
    {"xtextmax", "xtextmax"},
    {"xtextmid", "xtextmid"},
    {"xtextmin", "xtextmin"},
    {"ytextmax", "ytextmax"},
    {"ytextmid", "ytextmid"},
    {"ytextmin", "ytextmin"},
};
constexpr int kReadRows = static_cast<int>(sizeof kReadTable / sizeof kReadTable[0]);

// Set while XUPDATE reads the widget back, for every fast plot: a SET that
// the read-back causes is not pushed to the widget again.
bool updating = false;

// Per element, what the fields cannot hold: the messages bound at the last
// RESET (so that PROCESS reads through none that has gone since), how many
// values each value slot's source can give from its address, and how that
// address is found again when the source keeps its values in an array of
// its own (a table's entries), which it may make anew at any time.
struct Binding {
  Msg* msgs[4] = {};
  int nmsgs = 0;
  long y_extent = -1;  // values readable from yptr; -1: not bound
  long x_extent = -1;
  Element* ysrc = nullptr;
  Element* xsrc = nullptr;
  ValueRoute yroute;  // NONE: yptr stays as bound
  ValueRoute xroute;
};

xfastplot_type* F(Element* e) { return static_cast<xfastplot_type*>(e); }
Widget W(xfastplot_type* fp) { return reinterpret_cast<Widget>(fp->widget); }
XPoint* Pts(xfastplot_type* fp) { return reinterpret_cast<XPoint*>(fp->pts); }

std::unordered_map<const Element*, Binding>& Bindings() {
  static std::unordered_map<const Element*, Binding> bindings;
  return bindings;
}
Binding& BindingOf(xfastplot_type* fp) { return Bindings()[fp]; }

double ReadSlot(Slot* s) { return s->func ? s->func(s) : 0; }

// A double to an int, NaN and infinities included; truncated toward zero.
int Truncate(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
  if (!(v < 2147483647.0)) return 2147483647;
  return static_cast<int>(v);
}

// A pixel held to [lo, hi]; a sample that is no number goes to hi.
short Pixel(double v, int lo, int hi) {
  int p;
  if (!(v <= hi))
    p = hi;
  else if (v < lo)
    p = lo;
  else
    p = static_cast<int>(v);
  return static_cast<short>(std::clamp(p, -32768, 32767));
}

short SampleY(xfastplot_type* fp, double v) {
  return Pixel((v - fp->yoffset) * fp->yscale, fp->tborder, fp->ht - fp->bborder);
}
short SampleX(xfastplot_type* fp, double v) {
  return Pixel((v - fp->xoffset) * fp->xscale, fp->lborder, fp->wid - fp->rborder);
}

// ---- transform ------------------------------------------------------------------------------

// The data-to-pixel transform. An empty or reversed range is taken as one
// unit wide, as SET takes it, and a plotting area without room as one
// pixel, so that no scale is zero or infinite.
void ComputeTransform(xfastplot_type* fp) {
  double L = fp->wid - fp->lborder - fp->rborder;
  double H = fp->ht - fp->tborder - fp->bborder;
  if (L < 1) L = 1;
  if (H < 1) H = 1;
  double xmax = fp->xmax > fp->xmin ? fp->xmax : fp->xmin + 1;
  double ymax = fp->ymax > fp->ymin ? fp->ymax : fp->ymin + 1;
  fp->xscale = L / (xmax - fp->xmin);
  fp->xoffset = fp->xmin - fp->lborder / fp->xscale;
  fp->yscale = H / (fp->ymin - ymax);
  fp->yoffset = ymax - fp->tborder / fp->yscale;
}

// Clamps the markers into the ranges (stored) and their pixels into the
// plotting area.
void ComputeMarkers(xfastplot_type* fp) {
  if (fp->xval > fp->xmax) fp->xval = fp->xmax;
  if (fp->xval < fp->xmin) fp->xval = fp->xmin;
  if (fp->yval > fp->ymax) fp->yval = fp->ymax;
  if (fp->yval < fp->ymin) fp->yval = fp->ymin;
  fp->sxval = Pixel((fp->xval - fp->xoffset) * fp->xscale + 0.5, fp->lborder, fp->wid - fp->rborder);
  fp->syval = Pixel((fp->yval - fp->yoffset) * fp->yscale + 0.5, fp->tborder, fp->ht - fp->bborder);
}

void do_range(xfastplot_type* fp) {
  ComputeTransform(fp);
  int sx = fp->sxval, sy = fp->syval;
  ComputeMarkers(fp);
  if (!fp->reset_flag) {
    fp->sxval = sx;
    fp->syval = sy;
  }
  if (W(fp)) XtVaSetValues(W(fp), XtNxval, fp->sxval, XtNyval, fp->syval, nullptr);
}

// ---- points ---------------------------------------------------------------------------------

void change_npts(int n, xfastplot_type* fp) {
  if (n < 1) return;
  if (fp->alloced_npts < n || !fp->pts) {
    auto* grown = static_cast<fastplot_point*>(std::calloc(static_cast<size_t>(n), sizeof(fastplot_point)));
    if (!grown) {
      ReportError("%s: no memory for %d points\n", Pathname(fp), n);
      return;
    }
    std::free(fp->pts);
    fp->pts = grown;
    fp->alloced_npts = n;
  }
  fp->npts = n;
  for (int i = 0; i < n; i++) fp->pts[i].y = 0;
  if (W(fp)) XtVaSetValues(W(fp), XtNnpts, fp->npts, XtNpts, Pts(fp), nullptr);
}

// ---- binding --------------------------------------------------------------------------------

// How many values of `size` bytes can be read from `address` in the source
// element: the rest of the array that holds it, in the element's record or
// in an array it keeps with a known length (a table's entries, say). A
// value in the record outside any array of that size gives 1, as does an
// array of unknown length, which is reported: only its first value is
// known to be there.
long SourceExtent(xfastplot_type* fp, Msg* m, const void* address, int size, bool* reported, ValueRoute* route) {
  *route = ValueRoute{};
  Element* src = m ? m->src : nullptr;
  if (!src || !address || size <= 0) return 0;
  // The route found when the message was added still reaches a table made
  // anew since (the slot's own address may then be stale).
  const ValueRoute* known = address == MSGSLOT(m)[0].data ? MsgSlotRoute(m, 0) : nullptr;
  if (known && known->size == size) {
    *route = *known;
    long n = 0;
    FollowValueRoute(src, *route, &n);
    return n;
  }
  if (FindValueRoute(src, address, size, route)) return route->extent;
  const char* base = reinterpret_cast<const char*>(src);
  const char* at = static_cast<const char*>(address);
  bool in_record = src->object && at >= base && at < base + src->object->size;
  if (!in_record) {
    std::string from = Pathname(src);
    ReportWarning("Array of unknown size from %s to %s: only its first value is plotted\n", from.c_str(),
                  Pathname(fp));
    *reported = true;
  }
  return 1;
}

bool ReadsDoubles(const Slot& s) { return s.func == DoubleMessageData; }
bool ReadsShorts(const Slot& s) { return s.func == ShortMessageData; }

// Binds the incoming messages and chooses the mode; false when the bound
// value slots cannot be read (mixed types) or no mode fits.
bool setup_plotptrs(xfastplot_type* fp) {
  Binding& b = BindingOf(fp);
  b = Binding{};
  fp->nnewpts_slot = Slot{nullptr, nullptr};
  fp->index_slot = Slot{nullptr, nullptr};
  fp->nptr = &fp->nnewpts;
  fp->pm = 0;
  fp->ptindex = 0;
  fp->xptr = fp->yptr = nullptr;
  Msg* ymsg = nullptr;
  Msg* xmsg = nullptr;
  Msg* cmsg = nullptr;
  Slot yslot{nullptr, nullptr}, xslot{nullptr, nullptr};
  bool all_double = true, all_short = true, any_value = false;
  auto note = [&](const Slot& s) {
    any_value = true;
    all_double = all_double && ReadsDoubles(s);
    all_short = all_short && ReadsShorts(s);
  };
  for (Msg* m : MsgsIn(fp)) {
    Slot* s = MSGSLOT(m);
    switch (m->type) {
      case NPLOT:
        if (!HasSlots(m, 3)) break;
        yslot = s[0];
        fp->nnewpts_slot = s[1];
        fp->index_slot = s[2];
        ymsg = m;
        fp->pm |= kNplot;
        note(s[0]);
        break;
      case WAVEPLOT: {
        if (!HasSlots(m, 2)) break;
        yslot = s[0];
        fp->nnewpts_slot = s[1];
        ymsg = m;
        fp->nnewpts = s[1].func ? Truncate(ReadSlot(&s[1])) : fp->nnewpts;
        if (fp->nnewpts > 0 && fp->nnewpts != fp->npts) change_npts(fp->nnewpts, fp);
        fp->pm |= kWaveplot;
        note(s[0]);
        break;
      }
      case XPLOT:
        if (!HasSlots(m, 1)) break;
        xslot = s[0];
        xmsg = m;
        fp->pm |= kXplot;
        note(s[0]);
        break;
      case COLOR:
        if (!HasSlots(m, 1)) break;
        fp->color_slot = s[0];
        cmsg = m;
        break;
      default:
        break;
    }
  }
  for (Msg* m : {ymsg, xmsg, cmsg})
    if (m) b.msgs[b.nmsgs++] = m;
  fp->yptr = static_cast<short*>(yslot.data);
  fp->xptr = static_cast<short*>(xslot.data);
  if (!any_value || all_double) {
    fp->double_flag = 1;
  } else if (all_short) {
    fp->double_flag = 0;
    if (fp->shortptr_flag) {
      fp->yptr = fp->yptr ? *reinterpret_cast<short**>(fp->yptr) : nullptr;
      if (fp->pm & kXplot) fp->xptr = fp->xptr ? *reinterpret_cast<short**>(fp->xptr) : nullptr;
    }
  } else {
    ReportError("Mixed types of messages to %s not allowed\n", Pathname(fp));
    fp->yptr = fp->xptr = nullptr;
    return false;
  }
  // Every read of a step stays inside what the sources hold.
  int size = fp->double_flag ? static_cast<int>(sizeof(double)) : static_cast<int>(sizeof(short));
  bool reported = false;
  b.ysrc = ymsg ? ymsg->src : nullptr;
  b.xsrc = xmsg ? xmsg->src : nullptr;
  b.y_extent = ymsg ? SourceExtent(fp, ymsg, fp->yptr, size, &reported, &b.yroute) : -1;
  b.x_extent = xmsg ? SourceExtent(fp, xmsg, fp->xptr, size, &reported, &b.xroute) : -1;
  // A waveform is read whole on every step: say so once when its source
  // holds less.
  auto short_waveform = [&] {
    if (reported) return;
    for (auto [m, extent, type] : {std::tuple{ymsg, b.y_extent, "WAVEPLOT"}, std::tuple{xmsg, b.x_extent, "XPLOT"}}) {
      if (!m || extent < 0 || extent >= fp->npts) continue;
      std::string from = Pathname(m->src);
      ReportWarning("%s from %s to %s holds %ld values, not %d: only those are plotted\n", type, from.c_str(),
                    Pathname(fp), extent, fp->npts);
    }
  };
  fp->nnewpts = 1;
  bool roll_or_scope = fp->roll_flag || fp->oscope_flag;
  switch (fp->pm) {
    case kNplot:
      fp->plotmode = fp->roll_flag ? kRoll : fp->oscope_flag ? kOscope : kRing;
      return true;
    case kNplot | kXplot:
      fp->plotmode = kXYRing;
      break;
    case kWaveplot:
      fp->plotmode = kWave;
      short_waveform();
      break;
    case kWaveplot | kXplot:
      fp->plotmode = kXYWave;
      short_waveform();
      break;
    default:
      ReportError("Illegal combination of messages to %s\n", Pathname(fp));
      std::printf("Use NPLOT or WAVEPLOT alone or with XPLOT\n");
      fp->yptr = fp->xptr = nullptr;
      return false;
  }
  if (roll_or_scope) ReportWarning("Roll and oscope modes need NPLOT messages to %s\n", Pathname(fp));
  return true;
}

// Whether every message bound at RESET is still in the incoming chain.
bool BindingsStand(xfastplot_type* fp, const Binding& b) {
  for (int i = 0; i < b.nmsgs; i++) {
    bool found = false;
    for (Msg* m : MsgsIn(fp))
      if (m == b.msgs[i]) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

// ---- RESET ----------------------------------------------------------------------------------

int Reset(xfastplot_type* fp) {
  fp->reset_flag = 0;
  fp->ringpts = 0;
  fp->color_slot = Slot{nullptr, nullptr};
  Widget w = W(fp);
  if (w) {
    XtVaSetValues(w, XtNreset_flag, 0, XtNcolorptr, fp->colorptr, nullptr);
    // The widget keeps its size in these from its first layout on, also
    // when it has not reported a resize yet.
    XtVaGetValues(w, XtNwid, &fp->wid, XtNht, &fp->ht, nullptr);
  }
  bool bound = setup_plotptrs(fp);
  ComputeTransform(fp);
  if (fp->plotmode != kXYRing && fp->plotmode != kXYWave) {
    double L = fp->wid - fp->lborder - fp->rborder;
    for (int i = 0; i < fp->npts; i++)
      fp->pts[i].x = static_cast<short>(std::clamp(Truncate(i * L / fp->npts + fp->lborder), -32768, 32767));
  }
  short bottom = static_cast<short>(std::clamp(fp->ht - fp->bborder, -32768, 32767));
  for (int i = 0; i < fp->npts; i++) fp->pts[i].y = bottom;
  ComputeMarkers(fp);
  fp->reset_flag = bound ? 1 : 0;
  if (w) {
    XtVaSetValues(w, XtNreset_flag, fp->reset_flag, XtNxval, fp->sxval, XtNyval, fp->syval, XtNnpts, fp->npts,
                  XtNpts, Pts(fp), nullptr);
    if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
  }
  return 0;
}

// ---- PROCESS --------------------------------------------------------------------------------

// The trigger search of the oscilloscope mode over this step's n samples.
// True, with the index of the first sample to draw, when a sweep runs.
template <class T>
bool oscope_trig(xfastplot_type* fp, const T* y, int n, int* index) {
  *index = 0;
  if (fp->trig_flag) return true;
  auto start = [&] {
    fp->trig_flag = 1;
    if (!fp->overlay_flag) ZaUndrawFastPlot(W(fp), 0, fp->npts);
    fp->ringpts = 0;
  };
  if (fp->trig_sign == 0) {
    start();
    return true;
  }
  if (!fp->ac_trig_flag) fp->ac_trig_buf = 0;
  for (int k = 0; k < n; k++) {
    double v = static_cast<double>(y[fp->ptindex + k]);
    if ((v - fp->ac_trig_buf) * fp->trig_sign > fp->trig_thresh * fp->trig_sign) {
      *index = k;
      start();
      return true;
    }
    if (fp->ac_trig_flag) fp->ac_trig_buf = v;
  }
  return false;
}

// Erases or draws count points from first of a ring: a run that passes the
// end of the array goes on at its start.
void RingRun(xfastplot_type* fp, int first, int count, bool draw) {
  Widget w = W(fp);
  int head = std::min(count, fp->npts - first);
  if (draw)
    ZaUpdateFastPlot(w, first, head);
  else
    ZaUndrawFastPlot(w, first, head);
  if (count > head) {
    if (draw)
      ZaUpdateFastPlot(w, 0, count - head);
    else
      ZaUndrawFastPlot(w, 0, count - head);
  }
}

template <class T>
void Draw(xfastplot_type* fp, const Binding& b) {
  const T* y = reinterpret_cast<const T*>(fp->yptr);
  const T* x = reinterpret_cast<const T*>(fp->xptr);
  Widget w = W(fp);
  int npts = fp->npts;
  int n = fp->nnewpts;
  if (!y || npts < 1) return;
  // The samples this step asks for must lie in the source's array.
  if (fp->ptindex < 0) return;
  if (b.y_extent >= 0) {
    if (fp->ptindex >= b.y_extent) return;
    n = static_cast<int>(std::min<long>(n, b.y_extent - fp->ptindex));
  }
  switch (fp->plotmode) {
    case kRoll: {
      ZaUndrawFastPlot(w, 0, npts);
      int first = fp->ptindex;
      if (n > npts) {  // only the latest npts samples can be shown
        first += n - npts;
        n = npts;
      }
      if (n < npts)
        for (int i = 0; i < npts - n; i++) fp->pts[i].y = fp->pts[i + n].y;
      for (int k = 0; k < n; k++) fp->pts[npts - n + k].y = SampleY(fp, static_cast<double>(y[first + k]));
      ZaUpdateFastPlot(w, 0, npts);
      break;
    }
    case kOscope: {
      int t = 0;
      if (!oscope_trig(fp, y, n, &t)) break;
      int start = fp->ringpts;
      int written = 0;
      int k = t;
      if (fp->ringpts < npts) {
        for (; k < n && fp->ringpts + (k - t) < npts; k++) {
          fp->pts[fp->ringpts + (k - t)].y = SampleY(fp, static_cast<double>(y[fp->ptindex + k]));
          written++;
        }
      }
      if (start + written >= npts) {
        // The sweep is over; the last sample delivered this step is the
        // reference of the next trigger search.
        fp->trig_flag = 0;
        fp->ac_trig_buf = static_cast<double>(y[fp->ptindex + n - 1]);
      }
      if (written > 0) ZaUpdateFastPlot(w, start, written);
      fp->ringpts = start + written;
      break;
    }
    case kRing:
    case kXYRing: {
      int first = fp->ptindex;
      if (n > npts) {  // a run longer than the ring: its last npts samples
        fp->ringpts = (fp->ringpts + (n - npts)) % npts;
        first += n - npts;
        n = npts;
      }
      if (fp->plotmode == kXYRing) {
        if (!x) return;
        if (b.x_extent >= 0) {
          if (first >= b.x_extent) return;
          n = static_cast<int>(std::min<long>(n, b.x_extent - first));
        }
      }
      if (fp->ringpts >= npts) fp->ringpts = 0;
      if (!fp->overlay_flag) {
        // Joined points: besides the lines between the points about to be
        // replaced, the line from the last of them to the next old point
        // goes, and the one into the first of them from the newest point,
        // which a redraw of the window puts on the screen.
        RingRun(fp, fp->ringpts, fp->line_flag ? n + 1 : n, false);
      }
      for (int k = 0; k < n; k++) {
        int i = fp->ringpts + k;
        if (i >= npts) i -= npts;
        if (fp->plotmode == kXYRing) fp->pts[i].x = SampleX(fp, static_cast<double>(x[first + k]));
        fp->pts[i].y = SampleY(fp, static_cast<double>(y[first + k]));
      }
      RingRun(fp, fp->ringpts, n, true);
      fp->ringpts = (fp->ringpts + n) % npts;
      break;
    }
    case kWave:
    case kXYWave: {
      // The waveform is read from its start.
      long count = npts;
      if (b.y_extent >= 0) count = std::min<long>(count, b.y_extent);
      if (fp->plotmode == kXYWave) {
        if (!x) return;
        if (b.x_extent >= 0) count = std::min<long>(count, b.x_extent);
      }
      if (!fp->overlay_flag) ZaUndrawFastPlot(w, 0, npts);
      for (long i = 0; i < count; i++) {
        if (fp->plotmode == kXYWave) fp->pts[i].x = SampleX(fp, static_cast<double>(x[i]));
        fp->pts[i].y = SampleY(fp, static_cast<double>(y[i]));
      }
      ZaUpdateFastPlot(w, 0, npts);
      break;
    }
    default:
      break;
  }
}

// The source's array as it is now: a table made anew since the last step
// is read where it lies now, as far as it reaches, and one that has gone is
// not read at all.
void Refollow(Element* src, const ValueRoute& route, short** ptr, long* extent) {
  if (route.kind == VALUE_ROUTE_NONE) return;
  *ptr = static_cast<short*>(const_cast<void*>(FollowValueRoute(src, route, extent)));
}

int Process(xfastplot_type* fp) {
  if (!fp->reset_flag || !fp->enabled) return 0;
  Binding& b = BindingOf(fp);
  if (!BindingsStand(fp, b)) {
    // A bound message has gone: nothing is read until the next RESET.
    fp->reset_flag = 0;
    if (W(fp)) XtVaSetValues(W(fp), XtNreset_flag, 0, nullptr);
    return 0;
  }
  fp->nnewpts = fp->nnewpts_slot.func ? Truncate(ReadSlot(&fp->nnewpts_slot)) : *fp->nptr;
  if (fp->nnewpts < 1) return 0;
  if (fp->color_slot.func) fp->color = Truncate(ReadSlot(&fp->color_slot));
  if (fp->index_slot.func) fp->ptindex = Truncate(ReadSlot(&fp->index_slot));
  Refollow(b.ysrc, b.yroute, &fp->yptr, &b.y_extent);
  Refollow(b.xsrc, b.xroute, &fp->xptr, &b.x_extent);
  if (fp->double_flag)
    Draw<double>(fp, b);
  else
    Draw<short>(fp, b);
  return 0;
}

// ---- SET ------------------------------------------------------------------------------------

bool IsAxisText(const char* field) { return std::strlen(field) >= 5 && std::strncmp(field + 1, "text", 4) == 0; }

int Set(xfastplot_type* fp, Action* action) {
  if (action->argc < 1 || !action->argv) return 0;
  const char* field = action->argv[0];
  const char* value = action->argc >= 2 && action->argv[1] ? action->argv[1] : nullptr;
  if (value) {
    if (!std::strcmp(field, "npts")) {
      long n = std::strtol(value, nullptr, 10);
      if (n < 1) return 1;
      n = std::min<long>(n, 1000000000L);
      if (n != fp->npts) change_npts(static_cast<int>(n), fp);
      return 0;
    }
    if (!std::strcmp(field, "xval") || !std::strcmp(field, "yval")) {
      (field[0] == 'x' ? fp->xval : fp->yval) = static_cast<double>(Atof(value));
      do_range(fp);
      return 0;
    }
    if (!std::strcmp(field, "xmax") || !std::strcmp(field, "ymax") || !std::strcmp(field, "xmin") ||
        !std::strcmp(field, "ymin")) {
      double v = Atod(value);
      bool x = field[0] == 'x', max = field[1] == 'm' && field[2] == 'a';
      double& mine = x ? (max ? fp->xmax : fp->xmin) : (max ? fp->ymax : fp->ymin);
      double other = x ? (max ? fp->xmin : fp->xmax) : (max ? fp->ymin : fp->ymax);
      if (max)
        mine = v > other ? v : other + 1;
      else
        mine = v < other ? v : other - 1;
      do_range(fp);
      return 0;
    }
    if (!std::strcmp(field, "title") || IsAxisText(field)) {
      kz_convert(fp, kSetTable, kSetRows, action->argc, action->argv);
      return 0;
    }
  }
  if (!updating) kz_convert(fp, kSetTable, kSetRows, action->argc, action->argv);
  return 0;
}

// ---- CREATE and DELETE --------------------------------------------------------------------

char** Texts(xfastplot_type* fp, int i) {
  char** texts[] = {&fp->title,    &fp->xtextmax, &fp->xtextmid, &fp->xtextmin,
                    &fp->ytextmax, &fp->ytextmid, &fp->ytextmin};
  return texts[i];
}
constexpr int kTexts = 7;

int Create(xfastplot_type* fp, Action* action) {
  Widget form = zaFindParentForm(fp);
  if (!form) return 0;
  fp->pts = static_cast<fastplot_point*>(std::calloc(32, sizeof(fastplot_point)));
  if (!fp->pts) return 0;
  fp->alloced_npts = 32;
  fp->xmin = 0;
  fp->xmax = 32;
  fp->ymin = 0;
  fp->ymax = 1;
  fp->npts = 32;
  fp->overlay_flag = fp->line_flag = 0;
  fp->enabled = 1;
  fp->xval = fp->yval = 0;
  fp->xaxis_flag = fp->yaxis_flag = 1;
  Display* dpy = ZkDisplay();
  fp->color = dpy ? static_cast<int>(BlackPixel(dpy, 0)) : 0;
  fp->nnewpts = 1;
  fp->lborder = 20;
  fp->rborder = 0;
  fp->tborder = 0;
  fp->bborder = 20;
  for (int i = 0; i < kTexts; i++) PutOwnedText(Texts(fp, i), "");
  fp->shortptr_flag = 0;
  fp->plotmode = 0;
  fp->wid = fp->ht = 0;
  fp->nptr = &fp->nnewpts;
  fp->ringpts = 0;
  fp->colorptr = &fp->color;
  fp->reset_flag = 0;
  fp->sxval = 0;
  fp->syval = -1;
  static char kHeight[] = "80%";
  std::string name = zaFullName(fp);
  Widget framed = XtVaCreateManagedWidget(name.c_str(), framedWidgetClass, form, XtVaTypedArg, XtNhGeometry,
                                          XtRString, kHeight, static_cast<int>(sizeof kHeight), XtNchildClass,
                                          fastplotWidgetClass, XtNmappedWhenManaged, False, nullptr);
  Widget w = framed ? ZaGetFramedChild(framed) : nullptr;
  if (!w) {
    if (framed) XtDestroyWidget(framed);
    std::free(fp->pts);
    fp->pts = nullptr;
    return 0;
  }
  fp->widget = reinterpret_cast<char*>(w);
  WidgClaim(fp);
  XtAddCallback(w, XtNcallback, zaCallbackFn, fp);
  if (action->argc > 2) zaParseCreateArgs(fp, action->argc - 2, action->argv + 2);
  WidgMapAndMeasure(fp);
  return 1;
}

int Delete(xfastplot_type* fp) {
  Bindings().erase(fp);
  if (!WidgDisown(fp)) return 0;
  std::free(fp->pts);
  fp->pts = nullptr;
  fp->alloced_npts = 0;
  for (int i = 0; i < kTexts; i++) {
    FreeString(*Texts(fp, i));
    *Texts(fp, i) = nullptr;
  }
  WidgDestroyFramed(W(fp));
  fp->widget = nullptr;
  return 0;
}

}  // namespace

int XFastPlot(Element* element, Action* action) {
  xfastplot_type* fp = F(element);
  WidgTrace("XFastPlot", element, action);
  switch (action->type) {
    case CREATE:
      return Create(fp, action);
    case SET:
      return Set(fp, action);
    case RESET:
      return Reset(fp);
    case PROCESS:
      return Process(fp);
    case DELETE:
      return Delete(fp);
    case XUPDATE:
      updating = true;
      zk_convert(fp, kReadTable, kReadRows, action->argc, action->argv);
      updating = false;
      if (fp->reset_flag) {
        fp->xval = fp->sxval / fp->xscale + fp->xoffset;
        fp->yval = fp->syval / fp->yscale + fp->yoffset;
      }
      return 0;
    case INIT:
      return 0;
    case SAVE2: {
      // An empty record keeps restore in step with the records after it.
      static const double kNone = 0;
      SaveDoubles(action, &kNone, 0);
      zaExecuteFunction(fp, action, fp->script, "");
      return 0;
    }
    default:
      // COPY (which its 0 refuses), the presses, keys and ZACOMMAND.
      zaExecuteFunction(fp, action, fp->script, "");
      return 0;
  }
}
