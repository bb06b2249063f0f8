// The Text widget. The Label's text pointer always designates the Text's
// own buffer, so the Label's measuring and resizing apply to it.
#include "widgets/textP.h"

#include <X11/StringDefs.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "widgets/drawing.h"
#include "widgets/widget_class.h"

namespace {

// Keeps a scrollable text in one growing NUL-terminated buffer and draws it line by line over the
// Label. Key and mouse actions change the buffer, the cursor index or the scroll offset; Update
// then measures the text, decides on the scroll bar, clamps the offset and repaints. Redisplay
// records the baseline of the cursor's line, and FollowCursor scrolls by that record, so a repaint
// has to come first. New text enters through Insert, whose callbacks may replace the buffer, so
// pointers into it must be read again afterwards. The value kManyLines in the Label's labelLength
// marks a text of several lines.
constexpr Dimension kManyLines = 0x7fff;
// Lies outside the range of cursor indices, so Initialize can tell a requested cursor from none.
constexpr int kPointNotGiven = -9999;
constexpr int kBarX = 15;  // the scroll bar's line

TextWidget T(Widget w) { return reinterpret_cast<TextWidget>(w); }

#define OFFSET(field) offsetof(TextRec, text.field)
#define STR(s) const_cast<String>(s)
XtResource resources[] = {
    {STR(XtNpoint), STR("Point"), STR(XtRInt), sizeof(int), OFFSET(point), STR(XtRImmediate),
     reinterpret_cast<XtPointer>(kPointNotGiven)},
    {STR(XtNinitialText), STR("InitialText"), STR(XtRString), sizeof(String), OFFSET(initialText), STR(XtRString),
     STR("")},
    {STR(XtNeditable), STR("Editable"), STR(XtRBoolean), sizeof(Boolean), OFFSET(editable), STR(XtRImmediate),
     reinterpret_cast<XtPointer>(False)},
    {STR(XtNcallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList), OFFSET(callback),
     STR(XtRCallback), nullptr},
    {STR(XtNtextHeight), STR("TextHeight"), STR(XtRInt), sizeof(int), OFFSET(textHeight), STR(XtRImmediate),
     reinterpret_cast<XtPointer>(0)},
};
#undef OFFSET

// Without a font a line counts as 1 pixel, which keeps contentHeight above zero for the division
// in SetScrollBarHeight.
int LineHeight(TextWidget tw) {
  XFontStruct* f = tw->label.font;
  return f ? f->max_bounds.ascent + f->max_bounds.descent : 1;
}
// With a scroll bar the text starts at 20, to the right of the bar's line at kBarX; clicks and
// drawing both measure from here.
int Margin(TextWidget tw) { return tw->text.scrollBar ? 20 : 5; }
int Width(TextWidget tw, const char* s, int n) {
  return tw->label.font && n > 0 ? XTextWidth(tw->label.font, s, n) : 0;
}

// Lines of the buffer as [start, end) index pairs, the empty last line of a
// text ending in a newline included.
template <class Each>
void ForLines(TextWidget tw, Each each) {
  // Calls each(line number, start, end) until it answers false. The text "a\nb\n" gives (0, 0, 1),
  // (1, 2, 3) and (2, 4, 4), and an empty text still gives one line (0, 0, 0).
  const char* b = tw->text.textBuffer;
  int start = 0, k = 0;
  for (int i = 0; i < tw->text.textLength; i++)
    if (b[i] == '\n') {
      if (!each(k++, start, i)) return;
      start = i + 1;
    }
  each(k, start, tw->text.textLength);
}

// The Label's text pointer follows the buffer wherever it moves.
void Follow(TextWidget tw) { tw->label.label = tw->text.textBuffer; }

// Neither frees the old buffer nor moves the cursor: a caller has to release the one and set point
// to 0 itself before inserting.
void NewBuffer(TextWidget tw) {
  tw->text.bufferSize = 4;
  tw->text.textBuffer = XtMalloc(4);
  tw->text.textBuffer[0] = '\0';
  tw->text.textLength = 0;
  Follow(tw);
}

// An empty text counts as one line high and drops the kManyLines mark; a newline anywhere sets the
// mark, which then stays until the text is empty or replaced.
void GetTextWidthAndHeight(TextWidget tw) {
  int line = LineHeight(tw);
  tw->text.contentHeight = line;
  const char* b = tw->text.textBuffer;
  if (b == nullptr || tw->text.textLength == 0) {
    tw->label.labelLength = 0;
    tw->text.contentWidth = 0;
    return;
  }
  if (std::memchr(b, '\n', tw->text.textLength) == nullptr) {
    tw->text.contentWidth = Width(tw, b, tw->text.textLength);
    return;
  }
  tw->label.labelLength = kManyLines;
  int widest = 0, lines = 0;
  ForLines(tw, [&](int, int start, int end) {
    widest = std::max(widest, Width(tw, b + start, end - start));
    lines++;
    return true;
  });
  tw->text.contentWidth = widest;
  tw->text.contentHeight = line * lines;
}

// Moves the offset by the pointer's way since lastY and keeps it between h - contentHeight and 0.
// With a window of 100 and a text of 300 the range is -200 to 0. Passing lastY itself, as Update
// does, only applies the limits.
void SetScrollPoint(TextWidget tw, int y) {
  int h = tw->core.height;
  int s = tw->text.scrollOffset + y - tw->text.lastY;
  if (s > 0) s = 0;
  if (tw->text.contentHeight < h)
    s = 0;
  else if (s < h - tw->text.contentHeight)
    s = h - tw->text.contentHeight;
  tw->text.scrollOffset = s;
  tw->text.lastY = y;
}

void SetScrollBarHeight(TextWidget tw) {
  if (!tw->text.scrollBar) return;
  float H = tw->core.height, Tc = static_cast<float>(tw->text.contentHeight);
  // The thumb covers the same share of the window as the window does of the text: a window of 100
  // over a text of 400 gives 100 / 400 * 100 / 2 = 12 after truncation.
  tw->text.thumbHalf = static_cast<int>(H / Tc * H * 0.5f);
  // A text exactly as high as the window cannot scroll: the thumb sits at the top.
  if (Tc - H <= 0) {
    tw->text.thumbCenter = tw->text.thumbHalf;
    return;
  }
  // Maps the scrolled share onto the way the centre can travel, H less one whole thumb. With H
  // 100, a text of 400, half 12 and offset -150 the share is 0.5, so the centre lies at 0.5 * 76 +
  // 12 = 50.
  tw->text.thumbCenter = static_cast<int>(static_cast<float>(-tw->text.scrollOffset) / (Tc - H) *
                                              (H - 2 * static_cast<float>(tw->text.thumbHalf)) +
                                          static_cast<float>(tw->text.thumbHalf));
}

// The order matters: the height decides whether there is a bar, the clamp needs the height, and
// the thumb needs the bar flag and the clamped offset.
void Update(Widget w) {
  TextWidget tw = T(w);
  if (tw->label.labelLength != kManyLines) tw->label.labelLength = static_cast<Dimension>(tw->text.textLength);
  GetTextWidthAndHeight(tw);
  tw->text.scrollBar = tw->text.contentHeight >= w->core.height;
  SetScrollPoint(tw, tw->text.lastY);
  SetScrollBarHeight(tw);
  // Before the window exists only the measures change. The class's expose is called directly with
  // a null region, which Redisplay takes as everything.
  if (XtIsRealized(w)) {
    XClearWindow(XtDisplay(w), XtWindow(w));
    (*XtClass(w)->core_class.expose)(w, nullptr, nullptr);
  }
}

// Reads cursorY as the last Redisplay left it. A baseline above the window is brought to one line
// height from the top: -10 with lines of 12 scrolls by 22 and lands at 12. One at or below the
// bottom edge lands one line height above that edge. Update then clamps the offset.
void FollowCursor(Widget w) {
  TextWidget tw = T(w);
  int line = LineHeight(tw);
  if (tw->text.cursorY < 0) {
    tw->text.scrollOffset += line - tw->text.cursorY;
    Update(w);
  } else if (tw->text.cursorY >= w->core.height) {
    tw->text.scrollOffset += w->core.height - tw->text.cursorY - line;
    Update(w);
  }
}

// Reports through one of the widget's records. The callbacks get a copy of
// the text that stays valid through the whole list, even when one of them
// replaces the widget's text. A replacement reports through the same record
// while this report is still going on: the record is put back afterwards,
// so the later callbacks of this report still read this report.
void CallCallbacks(Widget w, ZaEventInfo* info, int bits, long time) {
  std::string copy(T(w)->text.textBuffer ? T(w)->text.textBuffer : "");
  ZaEventInfo outer = *info;
  info->bits = bits;
  info->time = time;
  // The pointer leads into the local copy, so it is valid only while the callbacks run; a callback
  // that wants the text later has to copy it.
  info->ret = copy.data();
  info->x = info->y = info->z = 0;
  XtCallCallbackList(w, T(w)->text.callback, info);
  *info = outer;
}

// Puts each parameter in at the cursor and calls the callbacks after each one, with its first
// character as a signed number in time (0xE9 arrives as -23). The window is repainted once, at the
// end.
void Insert(Widget w, XEvent*, String* params, Cardinal* num_params) {
  static ZaEventInfo info;
  for (Cardinal i = 0; i < *num_params; i++) {
    TextWidget tw = T(w);  // a callback may have replaced the buffer
    const char* s = params[i];
    int n = static_cast<int>(std::strlen(s));
    // The comparison leaves a byte for the terminator: 2 characters added to 2 in a buffer of 4
    // make it grow to max(5, 8) = 8. Doubling keeps reallocations rare while typing.
    if (tw->text.bufferSize <= tw->text.textLength + n) {
      tw->text.bufferSize = std::max(tw->text.textLength + n + 1, 2 * tw->text.bufferSize);
      tw->text.textBuffer = XtRealloc(tw->text.textBuffer, static_cast<Cardinal>(tw->text.bufferSize));
      Follow(tw);
    }
    char* at = tw->text.textBuffer + tw->text.point;
    // The extra byte carries the terminator along, so the buffer remains a C string before the
    // lengths are updated.
    std::memmove(at + n, at, static_cast<size_t>(tw->text.textLength - tw->text.point + 1));
    std::memcpy(at, s, static_cast<size_t>(n));
    tw->text.point += n;
    tw->text.textLength += n;
    CallCallbacks(w, &info, ZaKEY, static_cast<signed char>(s[0]));
  }
  Update(w);
}

// Does not look at editable, so Initialize and ZaSetTextValue can fill a read-only Text through
// it.
void CallInsert(Widget w, const char* s) {
  String params[1] = {const_cast<String>(s)};
  Cardinal n = 1;
  Insert(w, nullptr, params, &n);
}

// A parameter that is no number reads as 0, not as the fallback; forward-char and delete-char then
// change nothing.
int IntParam(String* params, Cardinal* n, int fallback) {
  return *n > 0 && params[0] ? static_cast<int>(std::strtol(params[0], nullptr, 10)) : fallback;
}

// Drops everything from index at to the end of the text, later lines included. The cursor is not
// touched, so callers cut where the cursor stands to keep it within the text.
void Cut(TextWidget tw, int at) {
  tw->text.textLength = at;
  tw->text.textBuffer[at] = '\0';
}

// A cursor just behind a newline is already at the start of its line and stays there.
int LineStart(TextWidget tw) {
  int p = tw->text.point;
  while (p > 0 && tw->text.textBuffer[p - 1] != '\n') p--;
  return p;
}

// Update repaints first, so that FollowCursor sees the cursor's new baseline and not the one from
// before the edit.
void Finish(Widget w) {
  Update(w);
  FollowCursor(w);
}

void SelfInsertCommand(Widget w, XEvent* event, String*, Cardinal*) {
  if (!T(w)->text.editable || !event || event->type != KeyPress) return;
  char buf[8];
  KeySym keysym = NoSymbol;
  int n = XLookupString(&event->xkey, buf, sizeof buf, &keysym, nullptr);
  // Only the Latin-1 keysyms insert a character; function and modifier keys fall through to the
  // repaint.
  if (keysym >= 32 && keysym <= 255) {
    char one[2] = {n > 0 ? buf[0] : static_cast<char>(keysym), '\0'};
    CallInsert(w, one);
  }
  Finish(w);
}

void SelfInsertReturnCommand(Widget w, XEvent* event, String*, Cardinal*) {
  if (!T(w)->text.editable || !event || event->type != KeyPress) return;
  CallInsert(w, "\n");
  Finish(w);
}

void ForwardChar(Widget w, XEvent*, String* params, Cardinal* n) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  tw->text.point = std::clamp(tw->text.point + IntParam(params, n, 1), 0, tw->text.textLength);
  Finish(w);
}

// A positive count deletes after the cursor, a negative one before it, and both stop at the ends
// of the text. With "abcd", cursor 2 and -1, the 3 bytes "cd" and terminator move to index 1,
// giving "acd" with the cursor at 1. No callbacks are called.
void DeleteChar(Widget w, XEvent*, String* params, Cardinal* np) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  int n = IntParam(params, np, 1);
  char* b = tw->text.textBuffer;
  int p = tw->text.point, len = tw->text.textLength;
  if (n > 0) {
    int k = std::min(n, len - p);
    std::memmove(b + p, b + p + k, static_cast<size_t>(len - p - k + 1));
    tw->text.textLength -= k;
  } else if (n < 0) {
    int k = std::min(-n, p);
    std::memmove(b + p - k, b + p, static_cast<size_t>(len - p + 1));
    tw->text.textLength -= k;
    tw->text.point -= k;
  }
  Finish(w);
}

void BeginningOfLine(Widget w, XEvent*, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  tw->text.point = LineStart(tw);
  Finish(w);
}

void EndOfLine(Widget w, XEvent*, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  int p = tw->text.point;
  while (p < tw->text.textLength && tw->text.textBuffer[p] != '\n') p++;
  tw->text.point = p;
  Finish(w);
}

void KillToEndOfLine(Widget w, XEvent*, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  Cut(tw, tw->text.point);
  Finish(w);
}

void KillLine(Widget w, XEvent*, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.editable) return;
  // The cursor goes to the line start before the cut, as it would otherwise point past the new
  // end.
  tw->text.point = LineStart(tw);
  Cut(tw, tw->text.point);
  Finish(w);
}

void Recenter(Widget w, XEvent*, String*, Cardinal*) {
  if (!T(w)->text.editable) return;
  Finish(w);
}

// Works on read-only texts too. The callbacks get the whole text and the keysym in time, or 0 when
// the event is no key event.
void Notify(Widget w, XEvent* event, String*, Cardinal*) {
  static ZaEventInfo info;
  KeySym keysym = 0;
  if (event && (event->type == KeyPress || event->type == KeyRelease)) {
    char buf[8];
    XLookupString(&event->xkey, buf, sizeof buf, &keysym, nullptr);
  }
  CallCallbacks(w, &info, ZaKEY, static_cast<long>(keysym));
}

void MouseButton1(Widget w, XEvent* event, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!event || (event->type != ButtonPress && event->type != ButtonRelease)) return;
  int x = event->xbutton.x, y = event->xbutton.y;
  tw->text.lastX = x;
  tw->text.lastY = y;
  // A press left of the bar's line only decides whether the thumb is held, and leaves the cursor
  // alone. A press in the text lets the thumb go, so that later motion does not scroll.
  if (tw->text.scrollBar) {
    if (x < kBarX) {
      tw->text.scrollGrab = tw->text.thumbCenter - tw->text.thumbHalf <= y && y <= tw->text.thumbCenter + tw->text.thumbHalf;
      return;
    }
    tw->text.scrollGrab = False;
  }
  int line = LineHeight(tw), top = tw->label.labelY + tw->text.scrollOffset;
  int chosen_start = 0, chosen_end = 0;
  // Remembers each line in passing and stops at the one holding y; where none does, as below the
  // text, the last line remains chosen.
  ForLines(tw, [&](int k, int start, int end) {
    chosen_start = start;
    chosen_end = end;
    int t = top + k * line;
    return !(t <= y && y <= t + line);
  });
  const char* b = tw->text.textBuffer;
  int m = Margin(tw);
  if (x <= m) {
    tw->text.point = chosen_start;
  } else if (x > m + Width(tw, b + chosen_start, chosen_end - chosen_start)) {
    tw->text.point = chosen_end;
  } else {
    // Stops before the character under x. With margin 5 and characters 6 wide, x = 13 lies in the
    // second one (11 to 17), so the cursor goes to the line's index 1.
    int left = m, p = chosen_start;
    for (; p < chosen_end; p++) {
      int right = left + Width(tw, b + p, 1);
      if (left <= x && x <= right) break;
      left = right;
    }
    tw->text.point = p;
  }
  Update(w);
}

int EventY(XEvent* event) {
  if (!event) return 0;
  switch (event->type) {
    case MotionNotify:
      return event->xmotion.y;
    case ButtonPress:
    case ButtonRelease:
      return event->xbutton.y;
    default:
      return 0;
  }
}

// Takes the starting y for the drag and measures the text anew, so that SetScrollPoint clamps
// against the current height.
void GrabScrollEstablish(Widget w, XEvent* event, String*, Cardinal*) {
  TextWidget tw = T(w);
  tw->text.scrollGrab = True;
  if (event && (event->type == ButtonPress || event->type == ButtonRelease)) tw->text.lastX = event->xbutton.x;
  tw->text.lastY = EventY(event);
  GetTextWidthAndHeight(tw);
}

void GrabScrollMove(Widget w, XEvent* event, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.scrollGrab) return;
  SetScrollPoint(tw, EventY(event));
  Update(w);
}

void ScrollBarMove(Widget w, XEvent* event, String*, Cardinal*) {
  TextWidget tw = T(w);
  if (!tw->text.scrollBar || !tw->text.scrollGrab || w->core.height == 0) return;
  int y = EventY(event);
  // A thumb drag moves the text the other way, scaled by text height over window height: 5 pixels
  // down in a window of 100 over a text of 400 adds -20. The test for height 0 above guards this
  // division.
  tw->text.scrollOffset += static_cast<int>(-static_cast<float>(y - tw->text.lastY) / static_cast<float>(w->core.height) *
                                            static_cast<float>(tw->text.contentHeight));
  Update(w);
  tw->text.lastY = y;
}

XtActionsRec actions[] = {
    {STR("self-insert-command"), SelfInsertCommand},
    {STR("self-insert-return-command"), SelfInsertReturnCommand},
    {STR("forward-char"), ForwardChar},
    {STR("recenter"), Recenter},
    {STR("delete-char"), DeleteChar},
    {STR("beginning-of-line"), BeginningOfLine},
    {STR("end-of-line"), EndOfLine},
    {STR("kill-to-end-of-line"), KillToEndOfLine},
    {STR("kill-line"), KillLine},
    {STR("notify"), Notify},
    {STR("mouse-button1"), MouseButton1},
    {STR("grab-scroll-move"), GrabScrollMove},
    {STR("grab-scroll-establish"), GrabScrollEstablish},
    {STR("scroll-bar-move"), ScrollBarMove},
};

// Xt takes the first line that matches, so the plain <Key> entry stands after the named and Ctrl
// keys; placed earlier it would swallow them.
const char default_translations[] =
    "Ctrl<Key>a: beginning-of-line()\n"
    "Ctrl<Key>b: forward-char(-1)\n"
    "Ctrl<Key>d: delete-char()\n"
    "Ctrl<Key>e: end-of-line()\n"
    "Ctrl<Key>f: forward-char()\n"
    "Ctrl<Key>k: kill-to-end-of-line()\n"
    "Ctrl<Key>l: recenter()\n"
    "Ctrl<Key>u: kill-line()\n"
    "<Key>Left: forward-char(-1)\n"
    "<Key>Right: forward-char()\n"
    "<Key>BackSpace: delete-char(-1)\n"
    "<Key>Delete: delete-char(-1)\n"
    "<Key>Return: self-insert-return-command()\n"
    "<Key>: self-insert-command()\n"
    "Button2<Motion>: grab-scroll-move()\n"
    "<Btn2Down>: grab-scroll-establish()\n"
    "<Btn1Down>: mouse-button1()\n"
    "Button1<Motion>: scroll-bar-move()";

// One line, tabs expanded to 8 cells of the widest character when the text
// is not editable.
// Only what falls inside the window is sent.
void DrawLine(TextWidget tw, Display* dpy, Window win, GC gc, int x, int baseline, const char* s, int n) {
  XFontStruct* font = tw->label.font;
  int right = tw->core.width;
  if (tw->text.editable) {
    ZaDrawVisibleString(dpy, win, gc, font, x, baseline, s, n, 0, right);
    return;
  }
  int cell = font->max_bounds.width;
  for (;;) {
    const char* tab = static_cast<const char*>(std::memchr(s, '\t', static_cast<size_t>(n)));
    int k = tab ? static_cast<int>(tab - s) : n;
    ZaDrawVisibleString(dpy, win, gc, font, x, baseline, s, k, 0, right);
    if (!tab || x >= right) return;
    // Each piece starts on a tab stop, so counting its characters is enough: 3 characters before
    // the tab advance 8 cells, 8 advance 16.
    x += (k - k % 8 + 8) * cell;
    s += k + 1;
    n -= k + 1;
  }
}

void Redisplay(Widget w, XEvent*, Region region) {
  TextWidget tw = T(w);
  // The text's box as far as the window holds it: a region's coordinates
  // are 16-bit, and a box wider than that would seem to miss every region.
  int box_w = std::min(tw->text.contentWidth + 6, static_cast<int>(w->core.width));
  int box_h = std::min(tw->text.contentHeight, static_cast<int>(w->core.height));
  if (region && XRectInRegion(region, tw->label.labelX, tw->label.labelY, static_cast<unsigned>(std::max(box_w, 0)),
                              static_cast<unsigned>(std::max(box_h, 0))) == RectangleOut)
    return;
  if (!XtIsRealized(w) || !tw->label.font || !tw->text.textBuffer) return;
  Display* dpy = XtDisplay(w);
  Window win = XtWindow(w);
  GC gc = tw->label.normalGC;
  int line = LineHeight(tw), m = Margin(tw);
  int first = tw->label.labelY + tw->label.font->max_bounds.ascent + tw->text.scrollOffset;
  const char* b = tw->text.textBuffer;
  int ascent = tw->label.font->max_bounds.ascent, descent = tw->label.font->max_bounds.descent;
  ForLines(tw, [&](int k, int start, int end) {
    int baseline = first + k * line;
    // Lines outside the window are not drawn, yet the loop goes on: the cursor's line must be
    // found even there, because FollowCursor needs its baseline.
    if (baseline + descent >= 0 && baseline - ascent < static_cast<int>(w->core.height))
      DrawLine(tw, dpy, win, gc, m, baseline, b + start, end - start);
    // Both ends are included, and still one line matches, since the next one starts behind the
    // newline. In "ab\ncd" cursor 2 ends the first line and 3 starts the second.
    if (tw->text.editable && start <= tw->text.point && tw->text.point <= end) {
      int cx = m + Width(tw, b + start, tw->text.point - start), cy = baseline;
      XDrawLine(dpy, win, gc, cx, cy, cx - 3, cy + 3);
      XDrawLine(dpy, win, gc, cx, cy, cx + 3, cy + 3);
      XDrawLine(dpy, win, gc, cx - 3, cy + 3, cx + 3, cy + 3);
      tw->text.cursorY = cy;
    }
    return true;
  });
  if (tw->text.scrollBar) {
    XDrawLine(dpy, win, gc, kBarX, 0, kBarX, w->core.height);
    XDrawRectangle(dpy, win, gc, 2, tw->text.thumbCenter - tw->text.thumbHalf, 11,
                   static_cast<unsigned>(std::max(0, 2 * tw->text.thumbHalf)));
  }
}

void Initialize(Widget, Widget new_widget, ArgList, Cardinal*) {
  TextWidget tw = T(new_widget);
  XtFree(tw->label.label);  // the Label's copy of the name: the buffer replaces it
  NewBuffer(tw);
  tw->text.scrollOffset = tw->text.lastX = tw->text.lastY = 0;
  tw->text.scrollGrab = False;
  tw->text.scrollBar = False;
  tw->text.contentWidth = tw->text.contentHeight = 0;
  tw->text.thumbCenter = tw->text.thumbHalf = 0;
  tw->text.cursorY = 0;
  // Insert writes at point, and the buffer is still empty, so the requested cursor waits until the
  // text is in and can be clamped to its length.
  int given_point = tw->text.point;
  tw->text.point = 0;
  if (tw->text.initialText) {
    // The resource holds the caller's pointer; the widget needs a copy of its own, as Destroy and
    // ZaSetTextValue free it.
    tw->text.initialText = XtNewString(tw->text.initialText);
    CallInsert(new_widget, tw->text.initialText);
  } else {
    tw->text.initialText = XtNewString("");
  }
  if (given_point != kPointNotGiven) tw->text.point = std::clamp(given_point, 0, tw->text.textLength);
  Follow(tw);
  if (tw->text.textHeight == 0)
    Recalculate(new_widget);
  else
    RecalculateOveride(new_widget, 200, tw->text.textHeight);
  tw->label.labelLength = kManyLines;
  Update(new_widget);
}

void Destroy(Widget w) {
  TextWidget tw = T(w);
  XtFree(tw->text.initialText);
  XtFree(tw->text.textBuffer);
  tw->text.initialText = nullptr;
  tw->text.textBuffer = nullptr;
  // The Label's pointer designates the buffer just freed and must not outlive it.
  tw->label.label = nullptr;
}

Boolean SetValues(Widget current, Widget, Widget new_widget, ArgList, Cardinal*) {
  TextWidget cur = T(current), nw = T(new_widget);
  // Kept aside because the field gets the widget's own copy back below: ZaSetTextValue frees that
  // field, which must not be the caller's string.
  const char* requested = nw->text.initialText;
  // The widget keeps its own copy; the caller's text is only read here.
  nw->text.initialText = cur->text.initialText;
  // Asking again for the last initial text changes nothing, so edits made since then survive; so
  // does asking for the text already shown.
  if (cur->text.textBuffer && requested && requested != cur->text.initialText &&
      std::strcmp(requested, cur->text.textBuffer) != 0 && std::strcmp(requested, cur->text.initialText) != 0)
    ZaSetTextValue(new_widget, requested, 1);
  // No redisplay is asked for, since ZaSetTextValue has already repainted through Update.
  return False;
}

}  // namespace

TextClassRec textClassRec = {
    ZaWidgetClassPart({
        .superclass = reinterpret_cast<WidgetClass>(&labelClassRec),
        .class_name = "Text",
        .widget_size = sizeof(TextRec),
        .initialize = Initialize,
        .actions = actions,
        .num_actions = XtNumber(actions),
        .resources = resources,
        .num_resources = XtNumber(resources),
        .destroy = Destroy,
        .expose = Redisplay,
        .set_values = SetValues,
        .tm_table = default_translations,
    }),
    {nullptr},
    {nullptr},
    {nullptr},
};
WidgetClass textWidgetClass = reinterpret_cast<WidgetClass>(&textClassRec);

char* ZaGetTextValue(Widget w) { return w ? T(w)->text.textBuffer : nullptr; }

char* ZaSetTextValue(Widget w, const char* value, int multiline) {
  if (!w || !value) return nullptr;
  TextWidget tw = T(w);
  std::string text(value);  // the value may be the buffer about to be released
  tw->label.label = nullptr;
  tw->label.labelLength = 0;
  XtFree(tw->text.textBuffer);
  NewBuffer(tw);
  XtFree(tw->text.initialText);
  tw->text.initialText = XtNewString(text.c_str());
  // The old cursor may lie beyond the new, empty buffer, where Insert would write outside it.
  tw->text.point = 0;
  CallInsert(w, text.c_str());
  tw = T(w);
  Follow(tw);
  // Any value but 1 stores the plain length, though Update still sets kManyLines when it finds a
  // newline. Length and buffer are read after the callbacks, which may have replaced the text.
  tw->label.labelLength = multiline == 1 ? kManyLines : static_cast<Dimension>(tw->text.textLength);
  tw->text.point = tw->text.textLength;
  Update(w);
  return tw->text.textBuffer;
}
