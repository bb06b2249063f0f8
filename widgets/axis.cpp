// The Axis gadget: placement of ticks and labels (a step of 2, 5 or 10
// times a power of ten, as many labels as fit the line), their drawing, and
// the label drag that rescales one end of the range or shifts all of it.
#include "widgets/axisP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "widgets/coredrawP.h"
#include "widgets/drawing.h"
#include "widgets/keywords.h"
#include "widgets/plot.h"
#include "widgets/resources.h"
#include "widgets/shape.h"

namespace {

AxisObject AX(Widget w) { return reinterpret_cast<AxisObject>(w); }
// The axis has no window of its own: display, window, size and background colour all come from its
// parent, the draw.
Widget Draw(Widget pix) { return XtParent(pix); }

#define OFFSET(field) offsetof(AxisRec, axis.field)
#define STR(s) const_cast<String>(s)
// Float defaults are given as strings and go through Xt's string converter.
#define FLOAT(name, cls, field, value) \
  {STR(name), STR(cls), STR(XtRFloat), sizeof(float), OFFSET(field), STR(XtRString), STR(value)}
// A text resource left unset is a null pointer, which Copy and Empty both accept.
#define TEXT(name, cls, field) \
  {STR(name), STR(cls), STR(XtRString), sizeof(String), OFFSET(field), STR(XtRImmediate), nullptr}
XtResource resources[] = {
    {STR(XtNlinewidth), STR("Linewidth"), STR(XtRInt), sizeof(int), OFFSET(linewidth), STR(XtRString), STR("1")},
    {STR(XtNlinestyle), STR("Linestyle"), STR("Linestyle"), sizeof(int), OFFSET(linestyle), STR(XtRString),
     STR("LineSolid")},
    {STR(XtNtextcolor), STR(XtCForeground), STR("ZaPixel"), sizeof(Pixel), OFFSET(textcolor), STR(XtRString),
     STR("XtDefaultForeground")},
    {STR(XtNaxisTextmode), STR("AxisTextmode"), STR("AxisTextmode"), sizeof(int), OFFSET(axisTextmode),
     STR(XtRString), STR("draw")},
    {STR(XtNtextfont), STR(XtCFont), STR(XtRFontStruct), sizeof(XFontStruct*), OFFSET(textfont), STR(XtRString),
     STR("XtDefaultFont")},
    TEXT(XtNunits, "Label", units),
    TEXT(XtNunitsjustify, "UnitsJustify", unitsjustify),
    TEXT(XtNtitle, "Label", title),
    FLOAT(XtNunitoffset, "Position", unitoffset, "1"),
    FLOAT(XtNtitleoffset, "Position", titleoffset, "1"),
    FLOAT(XtNlabeloffset, "Position", labeloffset, "1"),
    {STR(XtNrotatelabels), STR("Mode"), STR(XtRInt), sizeof(int), OFFSET(rotatelabels), STR(XtRString), STR("0")},
    FLOAT(XtNticklength, "Position", ticklength, "1"),
    {STR(XtNtickmode), STR("Mode"), STR("Tickmode"), sizeof(int), OFFSET(tickmode), STR(XtRString), STR("auto")},
    FLOAT(XtNaxx, "Position", axx, "1"),
    FLOAT(XtNaxy, "Position", axy, "0"),
    FLOAT(XtNaxz, "Position", axz, "0"),
    FLOAT(XtNtickx, "Position", tickx, "1"),
    FLOAT(XtNticky, "Position", ticky, "0"),
    FLOAT(XtNtickz, "Position", tickz, "0"),
    FLOAT(XtNaxmin, "Position", axmin, "0"),
    FLOAT(XtNaxmax, "Position", axmax, "1"),
    FLOAT(XtNlabmin, "Position", labmin, "0"),
    FLOAT(XtNlabmax, "Position", labmax, "1"),
    FLOAT(XtNaxlength, "AxLength", axlength, "1"),
    {STR(XtNrefreshCallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(refreshCallback),
     STR(XtRCallback), nullptr},
};
#undef OFFSET

// Slot 0 holds the axis line itself, so at most 199 ticks fit.
constexpr int kSegments = 200;
constexpr int kLabels = 100;
constexpr float kLn10 = 2.3025851f;
constexpr double kOutward = 0.082085;  // e^-2.5: the linear and exponential drags meet at half the length

// The value the current drag last printed; one for all axes.
float remembered = 0;

// Common ending of the converters. An unknown word gives Xt's conversion warning, an empty result
// and False; storage is the caller's static int, so it outlives the call.
Boolean StoreInt(Display* dpy, XrmValue* from, XrmValue* to, int value, bool found, const char* type,
                 int* storage) {
  if (!found) {
    XtDisplayStringConversionWarning(dpy, from && from->addr ? static_cast<const char*>(from->addr) : "", type);
    to->addr = nullptr;
    to->size = 0;
    return False;
  }
  return ZaStoreConvertedInt(to, value, storage);
}

char* Copy(const char* text) { return text ? XtNewString(text) : nullptr; }
bool Empty(const char* text) { return !text || !text[0]; }

// GCs from XtGetGC are shared and counted, so the old one is released before the next is taken.
// Initialize nulls the field first, or this would release a garbage pointer.
void ResetGC(Widget w) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  if (p.gc) XtReleaseGC(Draw(w), p.gc);
  XGCValues v{};
  v.foreground = p.foreground;
  v.line_width = a.linewidth;
  v.line_style = a.linestyle;
  p.gc = XtGetGC(Draw(w), GCForeground | GCLineWidth | GCLineStyle, &v);
}

// The background is the draw's own, so text drawn in a filled mode wipes what stood beneath it.
// Without a font the GC keeps its default one, and GCFont must stay out of the mask.
void ResetTextGC(Widget w) {
  AxisPart& a = AX(w)->axis;
  if (a.textgc) XtReleaseGC(Draw(w), a.textgc);
  XGCValues v{};
  v.foreground = a.textcolor;
  v.background = Draw(w)->core.background_pixel;
  XtGCMask mask = GCForeground | GCBackground;
  if (a.textfont) {
    v.font = a.textfont->fid;
    mask |= GCFont;
  }
  a.textgc = XtGetGC(Draw(w), mask, &v);
}

struct Pixel2 {
  int x, y, z;
};

// The draw's world-to-pixel conversion; false when the point falls nowhere.
bool T(Widget w, double x, double y, double z, Pixel2* out) {
  ZaTransformPoint(Draw(w), x, y, z, &out->x, &out->y, &out->z);
  // The gap mark is looked for in x alone. Callers that ignore the result store x and y as they
  // are and test them for ZaPIXEL_GAP before use.
  return out->x != ZaPIXEL_GAP;
}

// Digits a label of bound b needs: before and after the point.
int Digits(float b, float range) {
  // For b = 0.003 on a range of 0.003 the ratio is 1, so before = 1; log10(0.003) is about -2.52,
  // so after = 3, and the sum is 4. A bound of 0 needs 1, and its logarithm is never taken.
  int before = b == 0 ? 0 : static_cast<int>(std::fabs(std::log10(std::fabs(b / range))) + 1);
  int after = b == 0 ? 1 : static_cast<int>(std::fabs(std::log10(std::fabs(b))) + 1);
  if (after >= 9) after = 8;
  return before + after;
}

// XSegment and the box hold 16-bit values. A pixel far off the draw is pinned to the limit (40000
// becomes 32767) where a plain cast would wrap to the other side.
short S16(int v) { return static_cast<short>(std::clamp(v, -32767, 32767)); }

// The labels of one choice of divisions: their step, texts and pixels.
struct Labels {
  // first and last are the outermost multiples of step inside the range, and span is last - first;
  // the range's own bounds may lie further out.
  float step = 0, first = 0, last = 0, span = 0;
  int count = 0;  // labels 0..count
  std::vector<std::string> text;
  // Pixel of each label, parallel to text; ZaPIXEL_GAP marks one that falls nowhere.
  std::vector<int> x, y;
};

// A text's rectangle on the draw, [x0, x1) by [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // True when the boxes overlap or stand closer than the gap. [0, 10) and [12, 20) meet with a gap
  // of 3 but not with one of 2.
  bool Meets(const Box& o, int gap_x, int gap_y) const {
    return x0 < o.x1 + gap_x && o.x0 < x1 + gap_x && y0 < o.y1 + gap_y && o.y0 < y1 + gap_y;
  }
  // An empty box stands for a text that is not shown; the placing code skips it both as obstacle
  // and as text to move.
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Without a font a character counts as 8 pixels wide and 13 high, 10 of them above the baseline,
// here and in the box functions below.
int FontHeight(XFontStruct* font) { return font ? font->max_bounds.ascent + font->max_bounds.descent : 13; }
int Width(XFontStruct* font, const std::string& text) {
  return font ? XTextWidth(font, text.c_str(), static_cast<int>(text.size())) : 8 * static_cast<int>(text.size());
}

// Where the drawing primitives put a line of text about (x, y): centred,
// ending or starting there, the baseline half the font's height below y.
enum class Align { kCentre, kEnd, kStart };
// With ascent 10 and descent 3, a text at y = 100 has its baseline at 100 + 6 = 106 and its box
// from 96 to 109. The placing code relies on this matching what the drawing calls paint.
Box TextBox(XFontStruct* font, const std::string& text, int x, int y, Align align) {
  int w = Width(font, text);
  int left = align == Align::kCentre ? x - w / 2 : align == Align::kEnd ? x - w : x;
  int ascent = font ? font->max_bounds.ascent : 10;
  int top = y + FontHeight(font) / 2 - ascent;
  return {left, top, left + w, top + FontHeight(font)};
}

// The alignment must follow the same text modes as DrawLabel: 3 and 4 end at the point, the others
// are centred on it.
Box LabelBox(Widget w, const Labels& L, int i) {
  AxisPart& a = AX(w)->axis;
  Align align = a.axisTextmode == 3 || a.axisTextmode == 4 ? Align::kEnd : Align::kCentre;
  size_t k = static_cast<size_t>(i);
  if (L.x[k] == ZaPIXEL_GAP || L.y[k] == ZaPIXEL_GAP) return {};
  return TextBox(a.textfont, L.text[k], L.x[k], L.y[k], align);
}

// Room kept between two texts: a digit across, a pixel up and down.
int GapX(Widget w) { return std::max(2, Width(AX(w)->axis.textfont, "8")); }

// The label values and positions for `divisions` parts of the range R;
// false when they would be fewer than two or more than there is room for.
bool PlaceLabels(Widget w, float R, int divisions, Labels* L) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  // The raw step is split into a power of ten and a mantissa, and the mantissa is rounded up to 2,
  // 5 or 10. A range of 3 in 10 divisions gives raw 0.3, mantissa 3, step 0.5. Rounding up keeps
  // the labels from growing denser than asked for; the small margins stop a mantissa of exactly 2
  // or 5 from slipping to the next size through float error.
  float raw = R / static_cast<float>(divisions);
  float decade = std::floor(std::log10(raw));
  float mantissa = std::exp(kLn10 * (std::log10(raw) - decade));
  float nice = mantissa < 2.000001f ? 2 : mantissa < 5.000001f ? 5 : mantissa < 10.000001f ? 10 : 1;
  float step = nice * std::exp(decade * kLn10);
  // A tiny range can underflow the step to 0, which would divide by zero just below.
  if (step == 0) step = 1;
  // The slack keeps a label that sits right on a bound. For 0.25..3.25 and step 0.5 this gives
  // first = 0.5, last = 3 and five steps, so six labels.
  float first = std::ceil(a.axmin / step - 1e-6f) * step;
  float last = std::floor(a.axmax / step + 1e-6f) * step;
  float span = last - first;
  // The quotient may come out just below a whole number, and the truncation would then lose the
  // last label. A reversed range has a negative span, so its count is below 1 and it is refused.
  int count = static_cast<int>(span / step + 0.001f);
  // count + 1 labels must fit; too few or too many keep the last picture.
  if (count < 1 || count >= a.labels_alloc) return false;
  *L = Labels{step, first, last, span, count, {}, {}, {}};
  float v = first;
  char text[ZaAXIS_LABEL_SIZE];
  for (int i = 0; i <= count; i++, v += step) {
    // Adding up steps can reach zero as a tiny remainder, which would print as something like
    // 5e-08; anything below a millionth of a step is shown as 0.
    float shown = std::fabs(v) < 1e-6f * step ? 0.0f : v;
    std::snprintf(text, sizeof text, "%g", static_cast<double>(shown));
    L->text.emplace_back(text);
    // The place is computed from i and not from the running v, so rounding does not pile up along
    // the axis. t is the fraction of the range, scaled by axlength along (axx, axy, axz) and then
    // set off by labeloffset along the tick direction.
    float t = (first - a.axmin + static_cast<float>(i) * step) / R;
    float f = a.axlength * t, lo = a.labeloffset;
    Pixel2 Q{0, 0, 0};
    T(w, p.pixX + f * a.axx + lo * a.tickx, p.pixY + f * a.axy + lo * a.ticky, p.pixZ + f * a.axz + lo * a.tickz,
      &Q);
    L->x.push_back(Q.x);
    L->y.push_back(Q.y);
  }
  return true;
}

// Comparing neighbours is enough, because the labels follow one another along a straight line.
bool Crowded(Widget w, const Labels& L) {
  for (int i = 0; i < L.count; i++)
    if (LabelBox(w, L, i).Meets(LabelBox(w, L, i + 1), GapX(w), 1)) return true;
  return false;
}

// A shorter form of a label: "0.25" as ".25", "-0.5" as "-.5", "1e-05"
// as "1e-5".
std::string Compact(const std::string& text) {
  std::string t = text;
  // Skips a leading minus, so that "-0.5" and "0.5" lose their zero by the same test. The size
  // check asks for a character after the point.
  size_t at = t[0] == '-' ? 1 : 0;
  if (t.size() > at + 2 && t[at] == '0' && t[at + 1] == '.') t.erase(at, 1);
  // The exponent loses its plus and its leading zeros but keeps one digit: "1e+06" becomes "1e06"
  // and then "1e6".
  size_t e = t.find('e');
  if (e != std::string::npos) {
    size_t digits = e + 1;
    if (digits < t.size() && t[digits] == '+')
      t.erase(digits, 1);
    else if (digits < t.size() && t[digits] == '-')
      digits++;
    while (digits + 1 < t.size() && t[digits] == '0') t.erase(digits, 1);
  }
  return t;
}

// How far a box must move to lie inside the draw (0 when it does or when
// it is wider than the draw and starts at its edge).
int Into(int lo, int hi, int size) {
  if (lo < 0) return -lo;
  // A box from 290 to 310 on a draw of 300 moves by -10. One from 5 to 320 moves only by -5, so
  // that its start stays visible and the excess hangs over the far edge.
  if (hi > size) return std::max(size - hi, -lo);
  return 0;
}

// Labels that would be cut at the draw's edge (the minus of "-0.02" at
// the left of a small graph) are written in their shorter form, and
// whichever still stick out are moved in.
void FitInside(Widget w, Labels* L) {
  Widget draw = Draw(w);
  int W = draw->core.width, H = draw->core.height;
  auto out = [&](int i) {
    Box b = LabelBox(w, *L, i);
    return !b.Empty() && (b.x0 < 0 || b.y0 < 0 || b.x1 > W || b.y1 > H);
  };
  // One label over the edge shortens them all, so the axis keeps a single style; if none sticks
  // out, the texts stay as printed.
  bool any = false;
  for (int i = 0; i <= L->count && !any; i++) any = out(i);
  if (!any) return;
  for (auto& t : L->text) t = Compact(t);
  // The boxes are measured again here because shortening changed their widths. Only the texts
  // move: the ticks are computed apart and still mark the true values.
  for (int i = 0; i <= L->count; i++) {
    Box b = LabelBox(w, *L, i);
    if (b.Empty()) continue;
    size_t k = static_cast<size_t>(i);
    L->x[k] += Into(b.x0, b.x1, W);
    L->y[k] += Into(b.y0, b.y1, H);
  }
}

// The box of the units as Expose writes them; empty when none are shown.
Box UnitsBox(Widget w) {
  // Must agree with the units branch of ExposeAxis, which draws nothing for a justification other
  // than "Right" or "Left".
  AxisPart& a = AX(w)->axis;
  if (Empty(a.units) || !a.unitsjustify || a.units_x == ZaPIXEL_GAP || a.units_y == ZaPIXEL_GAP) return {};
  if (std::strcmp(a.unitsjustify, "Right") == 0) return TextBox(a.textfont, a.units, a.units_x, a.units_y, Align::kEnd);
  if (std::strcmp(a.unitsjustify, "Left") == 0)
    return TextBox(a.textfont, a.units, Draw(w)->core.x, a.units_y, Align::kStart);
  return {};
}

Box TitleBox(Widget w) {
  AxisPart& a = AX(w)->axis;
  if (Empty(a.title) || a.title_x == ZaPIXEL_GAP || a.title_y == ZaPIXEL_GAP) return {};
  if (!a.rotatelabels) return TextBox(a.textfont, a.title, a.title_x, a.title_y, Align::kCentre);
  // One character a line, the lines centred on the point.
  int n = static_cast<int>(std::strlen(a.title)), h = FontHeight(a.textfont);
  int ascent = a.textfont ? a.textfont->max_bounds.ascent : 10;
  // Without a font, "AB" at (50, 100) gives two lines of 13 pixels: left 46, right 54, top 100 -
  // 13 - 10 = 77 and bottom 103.
  int left = a.title_x - Width(a.textfont, std::string(1, a.title[0])) / 2;
  int width = a.textfont ? a.textfont->max_bounds.width : 8;
  int top = a.title_y - n * h / 2 - ascent;
  return {left, top, left + width, top + n * h};
}

// Moves the text at (*x, *y), whose box `box` gives, a pixel at a time in
// the first of the directions `ways` that takes it clear of the obstacles
// and inside the draw. A text that finds no such place is not shown (its
// point becomes a gap): one overprinting the labels could not be read.
void Clear(Widget w, int* x, int* y, std::initializer_list<std::pair<int, int>> ways,
           const std::function<Box()>& box, const std::vector<Box>& obstacles) {
  // box must read the very fields that x and y point to: it is called again after each move, and
  // the search advances only if the answer follows the pointers. A text with no box keeps its
  // point.
  if (box().Empty()) return;
  Widget draw = Draw(w);
  int W = draw->core.width, H = draw->core.height, gap = GapX(w);
  auto blocked = [&] {
    Box b = box();
    for (const Box& o : obstacles)
      if (!o.Empty() && b.Meets(o, gap, 1)) return true;
    return false;
  };
  auto inside = [&] {
    Box b = box();
    return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= W && b.y1 <= H;
  };
  // Each direction starts again from the wanted place, so a failed attempt leaves no offset
  // behind.
  const int x0 = *x, y0 = *y;
  for (auto [dx, dy] : ways) {
    *x = x0, *y = y0;
    // A zero step would go through the whole loop without moving.
    if (dx == 0 && dy == 0) continue;
    // A text that is already clear takes no step. The bound of W + H steps ends the search when an
    // obstacle cannot be passed.
    for (int moved = 0; blocked() && moved < W + H; moved++) *x += dx, *y += dy;
    Box b = box();
    *x += Into(b.x0, b.x1, W);
    *y += Into(b.y0, b.y1, H);
    // The push back inside may have put the text onto an obstacle again, and a text larger than
    // the draw still sticks out, so both are tested once more.
    if (!blocked() && inside()) return;
  }
  *x = *y = ZaPIXEL_GAP;
}

// The units and the title keep clear of the labels and of each other:
// the units move on past the axis's end when they stand beyond it, else
// outward like the title, away from the axis.
void PlaceClear(Widget w, const Labels& L) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  // The order gives the priority: labels keep their places, the units avoid the labels, and the
  // title avoids both.
  std::vector<Box> labels;
  for (int i = 0; i <= L.count; i++) labels.push_back(LabelBox(w, L, i));
  Pixel2 O{0, 0, 0}, Tk{0, 0, 0}, E{0, 0, 0};
  T(w, p.pixX, p.pixY, p.pixZ, &O);
  T(w, p.pixX + a.tickx, p.pixY + a.ticky, p.pixZ + a.tickz, &Tk);
  T(w, p.pixX + a.axx, p.pixY + a.axy, p.pixZ + a.axz, &E);
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  // One step outward (toward the labels) and one along the axis, each
  // along the pixel direction that carries most of it.
  int ox = sign(Tk.x - O.x), oy = sign(Tk.y - O.y);
  // Only the larger component survives: a tick direction of (-3, 20) pixels becomes (0, 1),
  // straight down. On a tie the x direction wins.
  if (std::abs(Tk.x - O.x) < std::abs(Tk.y - O.y))
    ox = 0;
  else
    oy = 0;
  int ax = sign(E.x - O.x), ay = sign(E.y - O.y);
  if (std::abs(E.x - O.x) < std::abs(E.y - O.y))
    ax = 0;
  else
    ay = 0;
  auto units = [w] { return UnitsBox(w); };
  // Project sets the units a further axis length out when rotatelabels is on, so there they first
  // try to move along the axis and then outward; otherwise the order is reversed.
  if (a.rotatelabels)
    Clear(w, &a.units_x, &a.units_y, {{ax, ay}, {ox, oy}}, units, labels);
  else
    Clear(w, &a.units_x, &a.units_y, {{ox, oy}, {ax, ay}}, units, labels);
  // Added only now that the units have their final place; a box taken earlier would keep the title
  // clear of the wrong spot.
  labels.push_back(UnitsBox(w));
  Clear(w, &a.title_x, &a.title_y, {{ox, oy}, {-ax, -ay}, {ax, ay}}, [w] { return TitleBox(w); }, labels);
}

// The labels as the axis holds them now, for a look at their boxes.
Labels Current(Widget w) {
  AxisPart& a = AX(w)->axis;
  Labels L;
  // last_label is -1 when there are no labels, and the loops over 0..count then do nothing.
  L.count = std::max(a.last_label, -1);
  for (int i = 0; i <= a.last_label; i++) {
    L.text.emplace_back(a.labels[i]);
    L.x.push_back(a.label_x[i]);
    L.y.push_back(a.label_y[i]);
  }
  return L;
}

// Turns range, direction and offsets into the pixels, texts and hit box that ExposeAxis and
// AxisMotion use later; it draws nothing. The early returns after the empty-range case leave the
// last good layout in place.
void Project(Widget w) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  // An empty range has no scale to divide by. The line, ticks and labels are dropped, while the
  // units and the title keep their places.
  if (a.axmin == a.axmax) {
    a.nsegs = 0;
    a.last_label = -1;
    return;
  }
  double px = p.pixX, py = p.pixY, pz = p.pixZ;
  Pixel2 O, P, E;
  // The axis vector is measured from the world's origin, not from the axis's position, so E - O is
  // its pure pixel direction and length; it is added to the projected position further on.
  float ex = a.axlength * a.axx, ey = a.axlength * a.axy, ez = a.axlength * a.axz;
  if (!T(w, 0, 0, 0, &O) || !T(w, px, py, pz, &P) || !T(w, ex, ey, ez, &E)) return;
  p.proj_x = S16(P.x);
  p.proj_y = S16(P.y);
  p.proj_z = static_cast<float>(P.z);
  int dx = E.x - O.x, dy = E.y - O.y;
  // An axis seen end on has no length to place labels along, and its length is a divisor in
  // AxisMotion.
  if (dx == 0 && dy == 0) return;
  double L = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  int Li = static_cast<int>(L);
  // The placement runs in single precision, like the range itself: a
  // range such as 0.3..1.3 then has a raw step of exactly a tenth.
  float R = std::fabs(a.axmax - a.axmin);
  // A NaN bound passes the equality test at the top, since NaN equals nothing; it is caught here,
  // as is an infinite range.
  if (!std::isfinite(R) || R <= 0) return;
  // The bounds' digit estimate is kept within 4 to 32 characters, and a row of eights that long
  // stands for the widest label.
  int chars = std::min(32, std::max({4, Digits(a.axmin, R), Digits(a.axmax, R)}));
  std::string eights(static_cast<size_t>(chars), '8');
  int labw = a.textfont ? XTextWidth(a.textfont, eights.c_str(), chars) : 8 * chars;
  int labh = a.textfont ? a.textfont->max_bounds.ascent + a.textfont->max_bounds.descent : 13;
  // Both sizes are divisors below and must not be 0.
  labw = std::max(labw, 1);
  labh = std::max(labh, 1);
  // A mostly horizontal axis is limited by label width, a mostly vertical one by label height, a
  // slanted one by twice the height. Without a font, 300 pixels across give 300 / 32 = 9
  // divisions; 300 pixels down give 23, which the cap turns into 10.
  int fit;
  if (std::abs(dx) > 2 * std::abs(dy))
    fit = Li / labw;
  else if (std::abs(dy) > 2 * std::abs(dx))
    fit = Li / labh;
  else
    fit = Li / (2 * labh);
  int divisions = fit <= 0 ? 1 : std::min(fit, 10);
  // The estimate above counts digits of the bounds; the texts of the steps
  // between them may be longer ("0.0005" on a range of 0.003). Fewer
  // divisions are taken until the labels as written stand apart.
  Labels labels;
  // Fewer divisions mean larger steps, so a later try may leave fewer than two labels: on 0.3..1.3
  // one division asks for a step of 2. The last set that could be placed is then used, even if
  // crowded.
  for (;; --divisions) {
    Labels next;
    if (!PlaceLabels(w, R, divisions, &next)) {
      if (labels.count > 0) break;  // the last one that could be placed
      return;                       // none: the previous picture stays
    }
    labels = std::move(next);
    if (divisions <= 1 || !Crowded(w, labels)) break;
  }
  float first = labels.first, last = labels.last, span = labels.span;
  int count = labels.count;
  FitInside(w, &labels);
  // Entries past count keep their old texts; last_label keeps readers away from them.
  for (int i = 0; i <= count; i++) {
    std::snprintf(a.labels[i], ZaAXIS_LABEL_SIZE, "%s", labels.text[static_cast<size_t>(i)].c_str());
    a.label_x[i] = labels.x[static_cast<size_t>(i)];
    a.label_y[i] = labels.y[static_cast<size_t>(i)];
  }
  // q is a tenth of the pixel distance between two labels. A line of 300 pixels with five steps
  // over its full range has 60 pixels a step, so q = 6, and five parts put the small ticks 12
  // pixels apart.
  int q = static_cast<int>(static_cast<float>(Li) * (span / R) / 10 / static_cast<float>(count));
  int minor = q <= 0 ? 1 : q <= 4 ? 2 : q <= 9 ? 5 : 10;
  // Besides being drawn, this segment is the ruler along which AxisMotion measures a drag.
  a.segs[0] = {p.proj_x, p.proj_y, S16(p.proj_x + dx), S16(p.proj_y + dy)};
  float tx = a.tickx, ty = a.ticky, tz = a.tickz;
  float ts = span / static_cast<float>(count * minor);
  // k is the number of whole small steps before the first label, and h the rest, where the first
  // tick stands. With axmin = 0.25, first = 0.5 and ts = 0.1 the quotient is 2.5, so k = 2 and h =
  // 0.05: the ticks fall on 0.3, 0.4, 0.5 and so on.
  int k = static_cast<int>((first - a.axmin) / ts);
  float h = ((first - a.axmin) / ts - static_cast<float>(k)) * ts;
  // h is a running sum; the margin keeps the tick at the very end of the range when the sum comes
  // out slightly too large.
  float limit = 1.000001f * R;
  int ticks = 0;
  for (int j = 0; h <= limit && 1 + j < a.segs_alloc; j++, h += ts) {
    float f = a.axlength * (h / R);
    // Tick k stands under the first label, so every minor-th tick counted from it is long and the
    // others half as long. In the example above, j = 2 is the long tick at 0.5.
    float length = (j - k) % minor == 0 ? a.ticklength : a.ticklength * 0.5f;
    float sx = p.pixX + f * a.axx, sy = p.pixY + f * a.axy, sz = p.pixZ + f * a.axz;
    Pixel2 A{0, 0, 0}, B{0, 0, 0};
    T(w, sx, sy, sz, &A);
    T(w, sx + length * tx, sy + length * ty, sz + length * tz, &B);
    a.segs[1 + j] = {S16(A.x), S16(A.y), S16(B.x), S16(B.y)};
    ticks++;
  }
  a.nsegs = 1 + ticks;
  // From here on labmin and labmax are the values of the outer labels, which the plot callbacks
  // pass on; AxisSelect overwrites them for the length of a drag.
  a.labmin = static_cast<float>(first);
  a.labmax = static_cast<float>(last);
  a.last_label = count;
  // unitoffset is a fraction of the axis length: counted from the start normally, from the far end
  // with rotatelabels.
  float uf = a.rotatelabels ? 1 + a.unitoffset : a.unitoffset;
  float ul = a.axlength * uf, lf = a.labeloffset;
  Pixel2 U{0, 0, 0}, Ti{0, 0, 0};
  T(w, p.pixX + ul * a.axx + lf * a.tickx, p.pixY + ul * a.axy + lf * a.ticky, p.pixZ + ul * a.axz + lf * a.tickz,
    &U);
  a.units_x = U.x;
  a.units_y = U.y;
  float half = 0.5f * a.axlength, to = a.titleoffset;
  T(w, p.pixX + half * a.axx + to * tx, p.pixY + half * a.axy + to * ty, p.pixZ + half * a.axz + to * tz, &Ti);
  a.title_x = Ti.x;
  a.title_y = Ti.y;
  // Needs the first guesses for units and title set just above, and must run before the hit box,
  // which takes in their final places.
  PlaceClear(w, labels);
  const XSegment& end = ticks > 0 ? a.segs[ticks] : a.segs[0];
  int xs[] = {p.proj_x, a.title_x, a.units_x, end.x1, a.label_x[0], a.label_x[count]};
  int ys[] = {p.proj_y, a.title_y, a.units_y, end.y1, a.label_y[0], a.label_y[count]};
  // A point that projects to no pixel (a direction of inf or nan) bounds
  // nothing; the origin always projects.
  int xmin = p.proj_x, xmax = p.proj_x, ymin = p.proj_y, ymax = p.proj_y;
  // Units or a title that PlaceClear has hidden carry the gap mark too, and would otherwise
  // stretch the box out to it.
  for (int i = 0; i < 6; ++i) {
    if (xs[i] == ZaPIXEL_GAP || ys[i] == ZaPIXEL_GAP) continue;
    xmin = std::min(xmin, xs[i]);
    xmax = std::max(xmax, xs[i]);
    ymin = std::min(ymin, ys[i]);
    ymax = std::max(ymax, ys[i]);
  }
  // The box leaves half a label to the left, a full label to the right, and a label's height above
  // and below. With xmin = 50, xmax = 250 and labw = 32 it starts at 34 and is 248 wide, ending at
  // 282.
  int bx = xmin - labw / 2, by = ymin - labh;
  p.box_x = S16(bx);
  p.box_y = S16(by);
  p.box_w = static_cast<Dimension>(std::clamp(labw + xmax - bx, 0, 65535));
  p.box_h = static_cast<Dimension>(std::clamp(labh + ymax - by, 0, 65535));
}

// filled asks for the overpainting form, which Reprint needs to cover the old value during a drag;
// modes 1 and 4 fill in any case. The draw must be realized, which both callers check.
void DrawLabel(Widget w, int i, const char* text, bool filled) {
  AxisPart& a = AX(w)->axis;
  Widget draw = Draw(w);
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  int n = static_cast<int>(std::strlen(text));
  int x = a.label_x[i], y = a.label_y[i];
  if (x == ZaPIXEL_GAP || y == ZaPIXEL_GAP) return;  // it projects to no pixel
  switch (a.axisTextmode) {
    case 0:
      if (filled)
        ZaFillCenteredString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      else
        ZaDrawCenteredString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      break;
    case 1:
      ZaFillCenteredString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      break;
    case 3:
      if (filled)
        ZaFillRtAlignedString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      else
        ZaDrawRtAlignedString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      break;
    case 4:
      ZaFillRtAlignedString(dpy, win, a.textgc, a.textfont, x, y, text, n);
      break;
    // Mode 2 shows no labels.
    default:
      break;
  }
}

void ExposeAxis(Widget w, XEvent*, Region) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  Widget draw = Draw(w);
  // There is no window to draw on before the draw is realized.
  if (!XtIsRealized(draw)) return;
  Display* dpy = XtDisplay(draw);
  Window win = XtWindow(draw);
  if (a.nsegs > 0 && p.gc) ZaDrawSegments(dpy, win, p.gc, a.segs, a.nsegs);
  // The label buffers start zeroed, so an empty first label means that nothing has been placed
  // yet.
  if (a.labels[0][0] && a.last_label >= 0)
    for (int i = 0; i <= a.last_label; i++) DrawLabel(w, i, a.labels[i], false);
  if (!Empty(a.units) && a.unitsjustify && a.units_x != ZaPIXEL_GAP && a.units_y != ZaPIXEL_GAP) {
    int n = static_cast<int>(std::strlen(a.units));
    if (std::strcmp(a.unitsjustify, "Right") == 0)
      ZaDrawRtAlignedString(dpy, win, a.textgc, a.textfont, a.units_x, a.units_y, a.units, n);
    else if (std::strcmp(a.unitsjustify, "Left") == 0)
      ZaDrawLtAlignedString(dpy, win, a.textgc, a.textfont, draw->core.x, a.units_y, a.units, n);
  }
  if (!Empty(a.title) && a.title_x != ZaPIXEL_GAP && a.title_y != ZaPIXEL_GAP) {
    int n = static_cast<int>(std::strlen(a.title));
    if (a.rotatelabels)
      ZaDrawVertString(dpy, win, a.textgc, a.textfont, a.title_x, a.title_y, a.title, n);
    else
      ZaDrawCenteredString(dpy, win, a.textgc, a.textfont, a.title_x, a.title_y, a.title, n);
  }
}

void EventPoint(XEvent* event, int* x, int* y) {
  *x = *y = 0;
  // With no event, or one of another type, the point stays (0, 0).
  if (!event) return;
  if (event->type == MotionNotify) {
    *x = event->xmotion.x;
    *y = event->xmotion.y;
  } else if (event->type == ButtonPress || event->type == ButtonRelease) {
    *x = event->xbutton.x;
    *y = event->xbutton.y;
  }
}

// Starts a drag: picks the label nearest to the pointer, by horizontal plus vertical distance, and
// the lower index on a tie. With no labels drag_label keeps its former value.
void AxisSelect(Widget w, XEvent* event, XtPointer call_data) {
  AxisPart& a = AX(w)->axis;
  int x, y;
  EventPoint(event, &x, &y);
  long best = 1000000;
  for (int i = 0; i <= a.last_label; i++) {
    long d = std::labs(static_cast<long>(x) - a.label_x[i]) + std::labs(static_cast<long>(y) - a.label_y[i]);
    if (d < best) {
      best = d;
      a.drag_label = i;
    }
  }
  // Freezes the range as it stood at the press. AxisMotion changes axmin and axmax but computes
  // from these two, so each motion gives a value that depends on the pointer's place and not on
  // earlier motions.
  a.labmin = a.axmin;
  a.labmax = a.axmax;
  XtCallCallbackList(w, AX(w)->pix.callback, call_data);
}

// Label i shown as v in place of w, padded with blanks so that it covers
// the longer text it replaces.
void Reprint(Widget w, int i, float v, float previous) {
  AxisPart& a = AX(w)->axis;
  // DrawLabel needs a window, and in mode 2 there is no label to replace.
  if (!XtIsRealized(Draw(w)) || a.axisTextmode == 2) return;
  char now[40], before[40];
  std::snprintf(now, sizeof now, "%2.3g", static_cast<double>(v));
  std::snprintf(before, sizeof before, "%2.3g", static_cast<double>(previous));
  std::string text = now;
  size_t n = text.size(), o = std::strlen(before);
  // In the centred modes "0.25" replaced by " 1" (the format is at least two wide) gives n = 2, o
  // = 4 and lead = 1, so the text becomes five characters with the 1 in the middle. The
  // right-aligned modes put the blanks in front and one behind.
  if (n < o) {
    if (a.axisTextmode == 0 || a.axisTextmode == 1) {
      size_t lead = (o + 1 - n) / 2;
      text = std::string(lead, ' ') + now;
      text.resize(o + 1, ' ');
    } else {
      text = std::string(o - n, ' ') + now + " ";
    }
  }
  if (text.size() > 40) text.resize(40);
  DrawLabel(w, i, text.c_str(), true);
  // Sends the request at once, so that the number follows the pointer.
  XFlush(XtDisplay(Draw(w)));
}

// Only the range and the printed bounds change during a drag; line, ticks and label places stay
// put as the ruler until AxisUnSelect projects again.
void AxisMotion(Widget w, XEvent* event) {
  AxisPart& a = AX(w)->axis;
  int n = a.last_label;
  // At least three labels are needed, so that both ends and a middle can be told apart.
  if (n <= 1 || a.nsegs < 1) return;
  int x, y;
  EventPoint(event, &x, &y);
  const XSegment& s = a.segs[0];
  double ux = s.x2 - s.x1, uy = s.y2 - s.y1;
  double len2 = ux * ux + uy * uy;
  if (len2 == 0) return;
  // Projects the pointer onto the axis line: 0 at its start, 1 at its end, 0.25 at 50 pixels along
  // a line of 200. Movement across the axis has no effect.
  double f = ((x - s.x1) * ux + (y - s.y1) * uy) / len2;
  double D = static_cast<double>(a.labmax) - a.labmin;
  // Low end. Within 0.05 nothing changes; inward the bound follows the pointer, so on 0..10 f =
  // 0.25 gives 2.5; outward it runs twice as fast, f = -0.25 giving -5. From f = -0.5 it grows
  // exponentially, and both forms give labmin - D there, so the value does not jump.
  if (a.drag_label == 0) {
    double v;
    if (std::fabs(f) < 0.05)
      v = a.labmin;
    else if (f >= 0.05 && f < 0.999)
      v = a.labmin + D * f;
    else if (f >= 0.999)
      v = 0;
    else if (f > -0.5)
      v = a.labmin + 2 * D * f;
    else
      v = a.labmin - kOutward * D * std::exp(-5 * f);
    float fv = static_cast<float>(v);
    if (fv != remembered) {
      Reprint(w, 0, fv, remembered);
      remembered = fv;
      a.axmin = fv;
    }
  } else if (a.drag_label >= n) {
    // High end, the mirror image: g is counted from the far end, so on 0..10 f = 1.25 gives g =
    // 0.25 and a new bound of 15.
    double g = f - 1, v;
    if (std::fabs(g) < 0.05)
      v = a.labmax;
    else if (g > -0.999 && g < 0)
      v = a.labmax + D * g;
    else if (g <= -0.999)
      v = 0;
    else if (g < 0.5)
      v = a.labmax + 2 * D * g;
    else
      v = a.labmax + kOutward * D * std::exp(5 * g);
    float fv = static_cast<float>(v);
    Reprint(w, n, fv, remembered);
    remembered = fv;
    a.axmax = fv;
  } else if (n / 2 - 1 <= a.drag_label && a.drag_label <= n / 2 + 1) {
    // The labels about the middle shift the whole range. With n = 6 these are labels 2 to 4, while
    // 1 and 5 change nothing.
    double g = f - 0.5, shift;
    if (std::fabs(g) < 0.05)
      shift = 0;
    else if (std::fabs(g) < 0.5)
      shift = 2 * D * g;
    else
      shift = std::copysign(kOutward * D * std::exp(5 * std::fabs(g)), g);
    float fs = static_cast<float>(shift);
    a.axmin = a.labmin + fs;
    a.axmax = a.labmax + fs;
    // In this branch remembered holds the last shift, not a bound, so each old text is the frozen
    // bound plus that shift. It may be updated only after both ends are printed.
    Reprint(w, 0, a.labmin + fs, a.labmin + remembered);
    Reprint(w, n, a.labmax + fs, a.labmax + remembered);
    remembered = fs;
  }
}

void AxisUnSelect(Widget w, XEvent*) {
  static ZaEventInfo info;
  // Must come before the callbacks: it sets labmin and labmax to the new outer labels, which
  // ZaUpdatePlotX and ZaUpdatePlotY read.
  Project(w);
  // info is static and filled anew at each release, so a callback that wants to keep it must copy
  // it.
  info.bits = ZaFIELDS_CHANGED;
  info.ret = const_cast<char*>("axmin axmax labmin labmax");
  info.has_item = 0;
  info.x = info.y = info.z = 0;
  XtCallCallbackList(w, AX(w)->pix.callback, &info);
}

void ClassInitialize() {
  // Registered under the type names that the resource table uses for these fields; XtCacheNone has
  // each conversion run afresh.
  XtSetTypeConverter(XtRString, "Tickmode", ZaCvtStringToTickmode, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, "AxisTextmode", ZaCvtStringToAxisTextmode, nullptr, 0, XtCacheNone, nullptr);
  XtSetTypeConverter(XtRString, "Linestyle", ZaCvtStringToLinestyle, nullptr, 0, XtCacheNone, nullptr);
}

void Bound(int& value, unsigned int highest) {
  // As unsigned, a negative value becomes huge, so one comparison catches both sides: -1 turns
  // into 0 just as 5 does for a highest of 4.
  if (static_cast<unsigned int>(value) > highest) value = 0;
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart& p = AX(new_widget)->pix;
  AxisPart& a = AX(new_widget)->axis;
  Bound(a.linewidth, 10);
  Bound(a.linestyle, 2);
  Bound(a.axisTextmode, 4);
  p.gc = nullptr;
  a.textgc = nullptr;
  ResetGC(new_widget);
  ResetTextGC(new_widget);
  // The buffers keep these sizes for the axis's lifetime; Project checks against the alloc fields
  // and does not grow them.
  a.segs = reinterpret_cast<XSegment*>(XtCalloc(kSegments, sizeof(XSegment)));
  a.segs_alloc = kSegments;
  a.labels = reinterpret_cast<char**>(XtMalloc(kLabels * sizeof(char*)));
  for (int i = 0; i < kLabels; i++) a.labels[i] = XtCalloc(ZaAXIS_LABEL_SIZE, 1);
  a.label_x = reinterpret_cast<int*>(XtCalloc(kLabels, sizeof(int)));
  a.label_y = reinterpret_cast<int*>(XtCalloc(kLabels, sizeof(int)));
  a.labels_alloc = kLabels;
  a.axx = 1;
  a.units_x = a.units_y = a.title_x = a.title_y = 0;
  a.nsegs = 0;
  // No labels until the first successful Project.
  a.last_label = -1;
  a.drag_label = 0;
  // The resources hold the caller's pointers. The axis keeps its own copies, which Retext replaces
  // and Destroy frees.
  a.units = Copy(a.units);
  a.unitsjustify = Copy(a.unitsjustify);
  a.title = Copy(a.title);
}

void Destroy(Widget w) {
  PixPart& p = AX(w)->pix;
  AxisPart& a = AX(w)->axis;
  if (p.gc) XtReleaseGC(Draw(w), p.gc);
  if (a.textgc) XtReleaseGC(Draw(w), a.textgc);
  p.gc = a.textgc = nullptr;
  XtFree(a.units);
  XtFree(a.unitsjustify);
  XtFree(a.title);
  XtFree(reinterpret_cast<char*>(a.segs));
  // The texts go before the array that holds their pointers.
  for (int i = 0; i < a.labels_alloc; i++) XtFree(a.labels[i]);
  XtFree(reinterpret_cast<char*>(a.labels));
  XtFree(reinterpret_cast<char*>(a.label_x));
  XtFree(reinterpret_cast<char*>(a.label_y));
}

bool Differs(float a, float b) { return !(a == b); }  // NaN always differs

// A new text pointer replaces the own copy (none stays none).
void Retext(char*& now, char* before) {
  // Xt hands over the old record with the changed fields overwritten, so equal pointers mean the
  // resource was not set and the copy is still the axis's own. A different pointer is the caller's
  // and gets copied.
  if (now == before) return;
  XtFree(before);
  now = Copy(now);
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  PixPart &pc = AX(current)->pix, &pn = AX(new_widget)->pix;
  AxisPart &cur = AX(current)->axis, &nw = AX(new_widget)->axis;
  if (pn.foreground != pc.foreground || nw.linewidth != cur.linewidth || nw.linestyle != cur.linestyle)
    ResetGC(new_widget);
  if (nw.textcolor != cur.textcolor || nw.textfont != cur.textfont) ResetTextGC(new_widget);
  // New texts take new room: the units and the title are placed again
  // clear of the labels.
  bool texts = nw.units != cur.units || nw.unitsjustify != cur.unitsjustify || nw.title != cur.title;
  // These calls free the old copies and change the pointers, so the comparison into texts has to
  // come first.
  Retext(nw.units, cur.units);
  Retext(nw.unitsjustify, cur.unitsjustify);
  Retext(nw.title, cur.title);
  // Whatever can move a tick or a text leads to a new layout; a colour or line change needs only
  // its GC. A NaN counts as changed each time, so it has the axis projected again at every call.
  if (texts || Differs(pn.pixX, pc.pixX) || Differs(pn.pixY, pc.pixY) || Differs(pn.pixZ, pc.pixZ) ||
      Differs(nw.unitoffset, cur.unitoffset) || Differs(nw.titleoffset, cur.titleoffset) ||
      Differs(nw.labeloffset, cur.labeloffset) || nw.rotatelabels != cur.rotatelabels ||
      Differs(nw.ticklength, cur.ticklength) || nw.tickmode != cur.tickmode ||
      nw.axisTextmode != cur.axisTextmode || Differs(nw.axx, cur.axx) || Differs(nw.axy, cur.axy) ||
      Differs(nw.axz, cur.axz) || Differs(nw.tickx, cur.tickx) || Differs(nw.ticky, cur.ticky) ||
      Differs(nw.tickz, cur.tickz) || Differs(nw.axmin, cur.axmin) || Differs(nw.axmax, cur.axmax) ||
      Differs(nw.axlength, cur.axlength) || nw.textfont != cur.textfont)
    Project(new_widget);
  return False;
}

// The bounds travel as text with six significant digits, because a float passed through variable
// arguments would arrive as a double. The sizes include the closing zero, and both bounds go in
// one call.
void SetRange(Widget plot, const char* lo_name, const char* hi_name, float lo, float hi) {
  char a[40], b[40];
  std::snprintf(a, sizeof a, "%g", static_cast<double>(lo));
  std::snprintf(b, sizeof b, "%g", static_cast<double>(hi));
  ZaXtVaSetValues(plot, XtVaTypedArg, lo_name, XtRString, a, static_cast<int>(std::strlen(a) + 1), XtVaTypedArg,
                  hi_name, XtRString, b, static_cast<int>(std::strlen(b) + 1), nullptr);
}

}  // namespace

// Settles a conflict between two axes in favour of other: whatever of axis comes within a pixel of
// the other's texts is hidden, and other is left unchanged. It works on the current layout, so the
// next Project of axis brings the hidden texts back and the call must be repeated.
void ZaAxisKeepClear(Widget axis, Widget other) {
  if (!axis || !other || !XtIsSubclass(axis, axisObjectClass) || !XtIsSubclass(other, axisObjectClass)) return;
  AxisPart& a = AX(axis)->axis;
  Labels mine = Current(axis), theirs = Current(other);
  std::vector<Box> obstacles{UnitsBox(other), TitleBox(other)};
  for (int i = 0; i <= theirs.count; i++) obstacles.push_back(LabelBox(other, theirs, i));
  auto meets = [&](const Box& b) {
    if (b.Empty()) return false;
    for (const Box& o : obstacles)
      if (!o.Empty() && b.Meets(o, 1, 1)) return true;
    return false;
  };
  // Only the labels that collide vanish; their ticks remain.
  for (int i = 0; i <= mine.count; i++)
    if (meets(LabelBox(axis, mine, i))) a.label_x[i] = a.label_y[i] = ZaPIXEL_GAP;
  if (meets(UnitsBox(axis))) a.units_x = a.units_y = ZaPIXEL_GAP;
  if (meets(TitleBox(axis))) a.title_x = a.title_y = ZaPIXEL_GAP;
}

Boolean ZaCvtStringToTickmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  // The position in the table is the stored value. Matching is exact, case included.
  static const char* const words[] = {"auto", "fifth", "tenth", "none"};
  const char* text = from && from->addr ? static_cast<const char*>(from->addr) : "";
  for (int i = 0; i < 4; i++)
    if (std::strcmp(text, words[i]) == 0) return StoreInt(dpy, from, to, i, true, "XtRTickmode", &result);
  return StoreInt(dpy, from, to, 0, false, "XtRTickmode", &result);
}

Boolean ZaCvtStringToAxisTextmode(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  static int result;
  // The empty word fills place 2, so that the index equals the mode. The loop passes over it, so
  // an empty string is refused instead of turning the labels off.
  static const char* const words[] = {"draw", "fill", "", "radraw", "rafill"};
  const char* text = from && from->addr ? static_cast<const char*>(from->addr) : "";
  // Any word that begins with "no" turns the labels off.
  if (std::strncmp(text, "no", 2) == 0) return StoreInt(dpy, from, to, 2, true, "XtRAxisTextmode", &result);
  for (int i = 0; i < 5; i++)
    if (i != 2 && std::strcmp(text, words[i]) == 0)
      return StoreInt(dpy, from, to, i, true, "XtRAxisTextmode", &result);
  return StoreInt(dpy, from, to, 0, false, "XtRAxisTextmode", &result);
}

// The methods lean on each other: project must have run before expose shows anything, and a drag
// needs select first, for the label and the frozen range, then motion, then unselect to lay the
// axis out anew.
AxisClassRec axisClassRec = {
    ZaGadgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&pixClassRec),
        .class_name = "Axis",
        .widget_size = sizeof(AxisRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = ExposeAxis,
        .set_values = SetValues,
    }),
    {
        .project = Project,
        .select = AxisSelect,
        .unselect = AxisUnSelect,
        .motion = AxisMotion,
    },
    {/* extension */ nullptr},
};
WidgetClass axisObjectClass = reinterpret_cast<WidgetClass>(&axisClassRec);

// Hands the plot labmin and labmax. After a release these are the outer labels, so an axis of
// 0.25..3.25 labelled 0.5 to 3 sets the plot to 0.5..3; at the press, AxisSelect has just set them
// to the full range.
void ZaUpdatePlotX(Widget axis, XtPointer plot, XtPointer) {
  AxisPart& a = AX(axis)->axis;
  SetRange(static_cast<Widget>(plot), XtNxmin, XtNxmax, a.labmin, a.labmax);
}
void ZaUpdatePlotY(Widget axis, XtPointer plot, XtPointer) {
  AxisPart& a = AX(axis)->axis;
  SetRange(static_cast<Widget>(plot), XtNymin, XtNymax, a.labmin, a.labmax);
}

// Runs when the plot goes first: it takes the plot out of the axis's lists, which would otherwise
// call back with a destroyed widget. XtRemoveCallback needs the same function and the same data as
// were added.
void ZaDeleteUpdatePlotXCallback(Widget plot, XtPointer axis, XtPointer) {
  Widget a = static_cast<Widget>(axis);
  XtRemoveCallback(a, XtNcallback, ZaUpdatePlotX, plot);
  XtRemoveCallback(a, XtNdestroyCallback, ZaDeleteDeleteXCallback, plot);
}
void ZaDeleteUpdatePlotYCallback(Widget plot, XtPointer axis, XtPointer) {
  Widget a = static_cast<Widget>(axis);
  XtRemoveCallback(a, XtNcallback, ZaUpdatePlotY, plot);
  XtRemoveCallback(a, XtNdestroyCallback, ZaDeleteDeleteYCallback, plot);
}
// The opposite case, the axis going first: the plot must forget it.
void ZaDeleteDeleteXCallback(Widget axis, XtPointer plot, XtPointer) {
  XtRemoveCallback(static_cast<Widget>(plot), XtNdestroyCallback, ZaDeleteUpdatePlotXCallback, axis);
}
void ZaDeleteDeleteYCallback(Widget axis, XtPointer plot, XtPointer) {
  XtRemoveCallback(static_cast<Widget>(plot), XtNdestroyCallback, ZaDeleteUpdatePlotYCallback, axis);
}

// Ties the two with three callbacks: one for updates and one on each side's destruction, so that
// either may go first. The last call gives the plot the axis's present range without waiting for a
// drag.
void AddXAxisToPlot(Widget axis, Widget plot) {
  if (!axis || !plot) return;
  XtAddCallback(axis, XtNcallback, ZaUpdatePlotX, plot);
  XtAddCallback(plot, XtNdestroyCallback, ZaDeleteUpdatePlotXCallback, axis);
  XtAddCallback(axis, XtNdestroyCallback, ZaDeleteDeleteXCallback, plot);
  ZaUpdatePlotX(axis, plot, nullptr);
}
void AddYAxisToPlot(Widget axis, Widget plot) {
  if (!axis || !plot) return;
  XtAddCallback(axis, XtNcallback, ZaUpdatePlotY, plot);
  XtAddCallback(plot, XtNdestroyCallback, ZaDeleteUpdatePlotYCallback, axis);
  XtAddCallback(axis, XtNdestroyCallback, ZaDeleteDeleteYCallback, plot);
  ZaUpdatePlotY(axis, plot, nullptr);
}
// Takes back the three callbacks of AddXAxisToPlot with the same data, so the two must be kept in
// step. The plot keeps the range it has.
void DropXAxisFromPlot(Widget axis, Widget plot) {
  if (!axis || !plot) return;
  XtRemoveCallback(axis, XtNcallback, ZaUpdatePlotX, plot);
  XtRemoveCallback(plot, XtNdestroyCallback, ZaDeleteUpdatePlotXCallback, axis);
  XtRemoveCallback(axis, XtNdestroyCallback, ZaDeleteDeleteXCallback, plot);
}
void DropYAxisFromPlot(Widget axis, Widget plot) {
  if (!axis || !plot) return;
  XtRemoveCallback(axis, XtNcallback, ZaUpdatePlotY, plot);
  XtRemoveCallback(plot, XtNdestroyCallback, ZaDeleteUpdatePlotYCallback, axis);
  XtRemoveCallback(axis, XtNdestroyCallback, ZaDeleteDeleteYCallback, plot);
}
