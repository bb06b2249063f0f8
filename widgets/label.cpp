// The Label widget: measuring, placing and drawing its text.
#include "widgets/labelP.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "widgets/drawing.h"
#include "widgets/keywords.h"
#include "widgets/resources.h"
#include "widgets/widget_class.h"

namespace {

// Measures the text once, caches its size and position in the widget, and draws from those cached
// values. Whatever changes the text, font or margins must therefore measure first, then place with
// _Reposition, then redraw; Initialize, SetValues and RecalculateOveride each keep that order. The
// placing depends on the window width, so Resize repeats it without measuring. The constant is a
// marker kept in labelLength in place of a real length: it tells Redisplay to split the text at
// its newlines.
constexpr Dimension kManyLines = 0x7fff;

LabelWidget L(Widget w) { return reinterpret_cast<LabelWidget>(w); }

#define OFFSET(field) offsetof(LabelRec, label.field)
// The label defaults to null so that Initialize can tell that no text was given and use the
// widget's name. XtRImmediate defaults are the values themselves, carried in the pointer field.
XtResource resources[] = {
    {const_cast<String>(XtNfont), const_cast<String>(XtCFont), const_cast<String>(XtRFontStruct),
     sizeof(XFontStruct*), OFFSET(font), const_cast<String>(XtRString), const_cast<char*>("XtDefaultFont")},
    {const_cast<String>(XtNlabel), const_cast<String>(XtCLabel), const_cast<String>(XtRString), sizeof(String),
     OFFSET(label), const_cast<String>(XtRString), nullptr},
    {const_cast<String>(XtNjustify), const_cast<String>(XtCJustify), const_cast<String>(ZaRJustify), sizeof(int),
     OFFSET(justify), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(ZaJUSTIFY_CENTER)},
    {const_cast<String>(XtNinternalWidth), const_cast<String>(XtCWidth), const_cast<String>(XtRDimension),
     sizeof(Dimension), OFFSET(internalWidth), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(4)},
    {const_cast<String>(XtNinternalHeight), const_cast<String>(XtCHeight), const_cast<String>(XtRDimension),
     sizeof(Dimension), OFFSET(internalHeight), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(2)},
    {const_cast<String>(XtNresize), const_cast<String>(XtCResize), const_cast<String>(XtRBoolean), sizeof(Boolean),
     OFFSET(resize), const_cast<String>(XtRImmediate), reinterpret_cast<XtPointer>(True)},
};
#undef OFFSET

// Uses the font's largest ascent and descent, so the spacing does not depend on the letters in a
// line; without a font it is 0.
int LineHeight(LabelWidget lw) {
  return lw->label.font ? lw->label.font->max_bounds.ascent + lw->label.font->max_bounds.descent : 0;
}

Boolean ZaCvtStringToJustify(Display* dpy, XrmValue*, Cardinal*, XrmValue* from, XrmValue* to, XtPointer*) {
  // Static because its address is handed out when the caller supplies no destination. The next
  // such conversion overwrites it, so the value must be copied before then.
  static int result;
  const char* text = from && from->addr ? static_cast<const char*>(from->addr) : "";
  std::string lower(text);
  ZaLowerName(lower.data(), text);
  int value;
  if (lower == "left")
    value = ZaJUSTIFY_LEFT;
  else if (lower == "center")
    value = ZaJUSTIFY_CENTER;
  else if (lower == "right")
    value = ZaJUSTIFY_RIGHT;
  else {
    XtDisplayStringConversionWarning(dpy, text, "justify");
    return False;
  }
  return ZaStoreConvertedInt(to, value, &result);
}

// Leaves the size of the bare text, without margins, in labelWidth and labelHeight. Without a font
// the width and length are 0, and the height is 0 as well.
void SetTextWidthAndHeight(LabelWidget lw) {
  int line = LineHeight(lw);
  lw->label.labelHeight = static_cast<Dimension>(line);
  const char* text = lw->label.label;
  if (text == nullptr || lw->label.font == nullptr) {
    lw->label.labelLength = 0;
    lw->label.labelWidth = 0;
    return;
  }
  if (std::strchr(text, '\n') == nullptr) {
    lw->label.labelLength = static_cast<Dimension>(std::strlen(text));
    lw->label.labelWidth = static_cast<Dimension>(XTextWidth(lw->label.font, text, static_cast<int>(std::strlen(text))));
    return;
  }
  lw->label.labelLength = kManyLines;
  // Height starts at one line and grows by one per newline: "ab\ncde" with 13-pixel lines gives
  // 26, and the width is that of the wider line. "ab\n" also gives 26, as the empty last line
  // counts.
  int widest = 0, height = line;
  const char* start = text;
  for (const char* nl; (nl = std::strchr(start, '\n')) != nullptr; start = nl + 1) {
    widest = std::max(widest, XTextWidth(lw->label.font, start, static_cast<int>(nl - start)));
    height += line;
  }
  // The piece after the last newline is not reached by the loop and is measured here.
  if (*start) widest = std::max(widest, XTextWidth(lw->label.font, start, static_cast<int>(std::strlen(start))));
  lw->label.labelWidth = static_cast<Dimension>(widest);
  lw->label.labelHeight = static_cast<Dimension>(height);
}

// XtGetGC returns a GC that may be shared with other widgets, so it must not be modified; each one
// obtained is given back with XtReleaseGC. Without a font the GCFont bit stays out of the mask,
// and the font field is ignored.
void GetGC(LabelWidget lw) {
  XGCValues v{};
  XtGCMask mask = GCForeground;
  v.foreground = lw->zacore.fg;
  if (lw->label.font) {
    v.font = lw->label.font->fid;
    mask |= GCFont;
  }
  lw->label.normalGC = XtGetGC(reinterpret_cast<Widget>(lw), mask, &v);
}

// Computes the top-left corner of the text block. In a window 100 wide, with text 60 wide and a
// margin of 4, x is 4 for left, 20 for center and 36 for right. The vertical position is the top
// margin whatever the height.
void _Reposition(LabelWidget lw, Dimension width, Dimension height) {
  (void)height;
  int x;
  switch (lw->label.justify) {
    case ZaJUSTIFY_LEFT:
      x = lw->label.internalWidth;
      break;
    case ZaJUSTIFY_CENTER:
      // The difference is made signed before halving, so text wider than the window gives a
      // negative x, which the clamp below catches: 40 - 60 gives -10, raised to the margin.
      x = static_cast<short>(static_cast<short>(width - lw->label.labelWidth) / 2);
      break;
    case ZaJUSTIFY_RIGHT:
      x = width - lw->label.internalWidth - lw->label.labelWidth;
      break;
    default:
      x = 0;
  }
  // No text starts left of the margin, so one that is too wide loses its end and not its
  // beginning.
  lw->label.labelX = static_cast<Position>(std::max<int>(x, lw->label.internalWidth));
  lw->label.labelY = static_cast<Position>(lw->label.internalHeight);
}

void RequestResize(LabelWidget lw) {
  if (!lw->label.resize) return;
  Widget w = reinterpret_cast<Widget>(lw);
  int bw = w->core.border_width;
  Dimension rw = 0, rh = 0;
  // The size asked for includes the border as well as the margin on both sides: text 60 wide,
  // border 1 and margin 4 ask for 60 + 2 * 5 = 70.
  XtGeometryResult r = XtMakeResizeRequest(w, static_cast<Dimension>(lw->label.labelWidth + 2 * (bw + lw->label.internalWidth)),
                                           static_cast<Dimension>(lw->label.labelHeight + 2 * (bw + lw->label.internalHeight)),
                                           &rw, &rh);
  // XtGeometryAlmost changes nothing yet; the parent's compromise in rw and rh takes effect only
  // when it is requested in turn. On a plain refusal the widget keeps its size.
  if (r == XtGeometryAlmost) XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
}

void ClassInitialize() {
  // With XtCacheNone the converter runs for every conversion, and Xt keeps no earlier result.
  XtSetTypeConverter(XtRString, ZaRJustify, ZaCvtStringToJustify, nullptr, 0, XtCacheNone, nullptr);
}

void Resize(Widget w) { _Reposition(L(w), w->core.width, w->core.height); }

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  LabelWidget lw = L(new_widget);
  // The text is always a private copy, even when it is the widget's name, so Destroy and SetValues
  // can free it without a test.
  lw->label.label = XtNewString(lw->label.label ? lw->label.label : XtName(new_widget));
  GetGC(lw);
  SetTextWidthAndHeight(lw);
  // A width of 0 means that none was set; only then does the widget take its natural size, text
  // plus both margins. A size given by the creator stands.
  if (new_widget->core.width == 0) new_widget->core.width = static_cast<Dimension>(lw->label.labelWidth + 2 * lw->label.internalWidth);
  if (new_widget->core.height == 0)
    new_widget->core.height = static_cast<Dimension>(lw->label.labelHeight + 2 * lw->label.internalHeight);
  // The placing then goes through the resize method of the widget's actual class, so a subclass
  // with its own resize has it called here, before its own initialize has run.
  lw->label.labelX = lw->label.labelY = 0;
  (*XtClass(new_widget)->core_class.resize)(new_widget);
}

void Destroy(Widget w) {
  XtReleaseGC(w, L(w)->label.normalGC);
  XtFree(L(w)->label.label);
}

void Redisplay(Widget w, XEvent*, Region region) {
  LabelWidget lw = L(w);
  // An expose that misses the text block draws nothing. A null region, as passed by
  // RecalculateOveride, skips the test and draws the text in full.
  if (region && XRectInRegion(region, lw->label.labelX, lw->label.labelY, lw->label.labelWidth,
                              lw->label.labelHeight) == RectangleOut)
    return;
  if (!XtIsRealized(w) || lw->label.font == nullptr || lw->label.label == nullptr) return;
  int line = LineHeight(lw);
  // X draws strings from their baseline while labelY is the top of the block, hence the ascent:
  // top 2 and ascent 11 give baseline 13.
  int baseline = lw->label.labelY + lw->label.font->max_bounds.ascent;
  Display* dpy = XtDisplay(w);
  if (lw->label.labelLength == kManyLines) {
    const char* start = lw->label.label;
    // Every line starts at the same labelX, so justification moves the block as a whole and not
    // its single lines. The loop ends after the piece that has no newline behind it.
    for (;;) {
      const char* nl = std::strchr(start, '\n');
      int n = nl ? static_cast<int>(nl - start) : static_cast<int>(std::strlen(start));
      ZaDrawVisibleString(dpy, XtWindow(w), lw->label.normalGC, lw->label.font, lw->label.labelX, baseline, start,
                          n, 0, w->core.width);
      if (!nl) break;
      start = nl + 1;
      baseline += line;
    }
  } else {
    ZaDrawVisibleString(dpy, XtWindow(w), lw->label.normalGC, lw->label.font, lw->label.labelX, baseline,
                        lw->label.label, lw->label.labelLength, 0, w->core.width);
  }
}

// Tells whether the caller passed a resource at all, which comparing old and new values cannot
// show when the value passed equals the present one.
bool Named(ArgList args, Cardinal n, const char* name) {
  for (Cardinal i = 0; i < n; i++)
    if (std::strcmp(args[i].name, name) == 0) return true;
  return false;
}

// Returns True in every case, so each XtSetValues on a realized label repaints it.
Boolean SetValues(Widget current, Widget request, Widget new_widget, ArgList args, Cardinal* num_args) {
  LabelWidget cur = L(current), req = L(request), nw = L(new_widget);
  bool width_named = Named(args, *num_args, XtNwidth), height_named = Named(args, *num_args, XtNheight);
  if (nw->label.label == nullptr) nw->label.label = XtName(new_widget);
  bool measured = false;
  // A pointer comparison: an untouched label still holds the widget's copy. Setting any other
  // address, even one with equal text, frees the old copy and makes a new one.
  if (nw->label.label != cur->label.label) {
    XtFree(cur->label.label);
    nw->label.label = XtNewString(nw->label.label);
    measured = true;
  } else if (nw->label.font != cur->label.font || nw->label.justify != cur->label.justify) {
    measured = true;
  }
  if (measured) {
    SetTextWidthAndHeight(nw);
    if (nw->label.resize) {
      // The width follows the text only if the caller neither changed nor named it; an explicit
      // width wins even when it equals the old one. The height is handled likewise.
      if (req->core.width == cur->core.width && !width_named)
        new_widget->core.width = static_cast<Dimension>(nw->label.labelWidth + 2 * nw->label.internalWidth);
      if (req->core.height == cur->core.height && !height_named)
        new_widget->core.height = static_cast<Dimension>(nw->label.labelHeight + 2 * nw->label.internalHeight);
    }
  }
  // The GC holds the foreground and font, so a change of either needs another one. The old GC is
  // released through the current record before GetGC overwrites the new record's field.
  if (nw->zacore.fg != cur->zacore.fg || nw->label.font != cur->label.font) {
    XtReleaseGC(new_widget, cur->label.normalGC);
    GetGC(nw);
  }
  // Places the text for the size the window still has. If Xt then obtains a new size from the
  // parent, it calls the resize method, which places the text again.
  if (nw->label.internalWidth != cur->label.internalWidth || nw->label.internalHeight != cur->label.internalHeight ||
      measured)
    _Reposition(nw, current->core.width, current->core.height);
  return True;
}

// The preferred size is filled in before any answer: text 60 wide with margin 4 gives 68. Yes
// needs a proposal of both width and height equal to it; otherwise No means the label already has
// that size, and Almost offers it as a counterproposal.
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* preferred) {
  LabelWidget lw = L(w);
  preferred->request_mode = CWWidth | CWHeight;
  preferred->width = static_cast<Dimension>(lw->label.labelWidth + 2 * lw->label.internalWidth);
  preferred->height = static_cast<Dimension>(lw->label.labelHeight + 2 * lw->label.internalHeight);
  if (proposed && (proposed->request_mode & (CWWidth | CWHeight)) == (CWWidth | CWHeight) &&
      proposed->width == preferred->width && proposed->height == preferred->height)
    return XtGeometryYes;
  return preferred->width == w->core.width && preferred->height == w->core.height ? XtGeometryNo : XtGeometryAlmost;
}

}  // namespace

LabelClassRec labelClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&zacoreClassRec),
        .class_name = "Label",
        .widget_size = sizeof(LabelRec),
        .class_initialize = ClassInitialize,
        .initialize = Initialize,
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .resize = Resize,
        .expose = Redisplay,
        .set_values = SetValues,
        .query_geometry = QueryGeometry,
    }),
    {nullptr},
    {nullptr},
};
WidgetClass labelWidgetClass = reinterpret_cast<WidgetClass>(&labelClassRec);

// Negative values mean no override, so the measured size of the text is used.
void Recalculate(Widget w) { RecalculateOveride(w, -1, -1); }

void RecalculateOveride(Widget w, int width, int height) {
  LabelWidget lw = L(w);
  SetTextWidthAndHeight(lw);
  // A given width replaces both the measured text width and the window width, so the placing and
  // the resize request below work from it; 0 counts as given.
  if (width >= 0) lw->label.labelWidth = w->core.width = static_cast<Dimension>(width);
  if (height >= 0) lw->label.labelHeight = w->core.height = static_cast<Dimension>(height);
  if (lw->label.resize) RequestResize(lw);
  // Must come after the request, which may have changed the window's size: Xt does not call a
  // widget's resize method for a request the widget made itself.
  _Reposition(lw, w->core.width, w->core.height);
  if (XtIsRealized(w)) {
    // The text may have moved or shrunk, so the old drawing is wiped first. The expose method is
    // then called directly, without an event or region, and draws at once.
    XClearWindow(XtDisplay(w), XtWindow(w));
    (*XtClass(w)->core_class.expose)(w, nullptr, nullptr);
  }
}
