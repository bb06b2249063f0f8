// Drawing primitives: long requests split to the server's request size in
// X mode, the same figures handed to the PostScript writer in print mode.
#include "widgets/drawing.h"

#include <algorithm>
#include <string>

#include "widgets/postscript.h"

// Sends lines, points, rectangles, arcs and text either to the X server or to the PostScript
// writer, by the value of one global that ZaSetPostscript sets to 1 and ZaSetX puts back to 0.
// Each primitive tests that global for itself, so a caller draws the same figure the same way in
// both modes. In X mode, lists are cut into pieces that fit a server request. Text passes through
// DrawText, and on the display is first trimmed to the characters that can show.
int ZaOutputMode = 0;

namespace {

// Point lists in chunks of m = R/8 points; each chunk after the first starts
// on the last point of the one before, so a polyline stays connected.
template <class Draw>
void InPointChunks(Display* dpy, XPoint* points, int count, Draw draw) {
  // An empty list makes no call at all; the loop below would otherwise draw once with a count of 0
  // or less.
  if (count <= 0) return;
  long m = XMaxRequestSize(dpy) / 8;
  // With m = 1 the step m - 1 would be 0 and the loop would never end.
  if (m < 2) m = 2;
  int start = 0;
  for (;;) {
    int n = static_cast<int>(std::min<long>(m, count - start));
    draw(points + start, n);
    if (start + n >= count) break;
    // Steps one point less than a full chunk. With m = 4 and 9 points the chunks are 0..3, 3..6
    // and 6..8, so points 3 and 6 are sent twice and the line has no break.
    start += static_cast<int>(m) - 1;
  }
}

// For items that stand alone, such as segments and rectangles: chunks do not overlap, so each item
// is sent once. The last chunk holds whatever remains.
template <class T, class Draw>
void InChunks(T* items, int count, long per_request, Draw draw) {
  if (count <= 0) return;
  // A step of 0 or less would keep start from advancing.
  if (per_request < 1) per_request = 1;
  for (int start = 0; start < count; start += static_cast<int>(per_request))
    draw(items + start, static_cast<int>(std::min<long>(per_request, count - start)));
}

// Without a font the width is 0, so centred and right-aligned text then simply starts at x.
int TextWidth(XFontStruct* font, const char* text, int length) {
  return font && length > 0 ? XTextWidth(font, text, length) : 0;
}

// Half the font's full height: the baseline lies that far below y.
int HalfHeight(XFontStruct* font) {
  // An ascent of 11 and a descent of 3 give 7, so text placed at y = 100 has its baseline at 107.
  return font ? (font->max_bounds.ascent + font->max_bounds.descent) / 2 : 0;
}

// The shared end of the string functions: x is the left edge and y the baseline, already aligned
// by the caller. With image set, the X call also paints the background behind the characters.
void DrawText(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text, int length,
              bool image) {
  if (length <= 0 || text == nullptr) return;
  if (ZaOutputMode == 0) {
    // Window coordinates are 16-bit: what lies beyond them cannot show.
    ZaDrawVisibleString(dpy, d, gc, font, x, y, text, length, -32768, 32768, image);
  } else if (ZaOutputMode == 1) {
    // The PostScript calls take no length, so the run is copied into a string that ends in a null
    // character; text itself need not end there.
    std::string part(text, static_cast<size_t>(length));
    if (image)
      XPSDrawImageString(dpy, d, gc, font, x, y, part.c_str());
    else
      XPSDrawString(dpy, d, gc, font, x, y, part.c_str());
  }
}

}  // namespace

int ZaVisibleChars(XFontStruct* font, int x, const char* text, int length, int left, int right, int* first,
                   int* at) {
  *first = 0;
  *at = x;
  // The outputs are set before this test, so they hold 0 and x even when nothing can show.
  if (!text || length <= 0 || left >= right) return 0;
  // One column per character without a font lets the same loops serve plain column counting.
  auto width = [font](const char* c) { return font ? XTextWidth(font, c, 1) : 1; };
  // Skips characters that end at or before left. One that straddles left is kept, so *at can be
  // smaller than left.
  long column = x;
  int i = 0;
  while (i < length && column + width(text + i) <= left) column += width(text + i++);
  *first = i;
  *at = static_cast<int>(column);
  // Takes characters while they start before right, so the last may reach past it. Without a font,
  // x = 0, left = 2, right = 5 and eight characters give *first = 2, *at = 2 and a count of 3.
  int start = i;
  while (i < length && column < right) column += width(text + i++);
  return i - start;
}

void ZaDrawVisibleString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                         int length, int left, int right, bool image) {
  int first = 0, at = 0;
  int n = ZaVisibleChars(font, x, text, length, left, right, &first, &at);
  // The protocol carries positions as signed 16-bit numbers; a larger one would wrap and put the
  // text at a wrong place, so it is dropped instead.
  if (n <= 0 || at < -32768 || at > 32767 || y < -32768 || y > 32767) return;
  if (image)
    XDrawImageString(dpy, d, gc, at, y, text + first, n);
  else
    XDrawString(dpy, d, gc, at, y, text + first, n);
}

int ZaSetPostscript(Display* dpy, Window win) {
  // The mode is 1 whatever PreparePS answers, so ZaSetX is needed to draw on the display again.
  ZaOutputMode = 1;
  return PreparePS(dpy, win, 1.0f);
}

void ZaSetX() {
  // The display is the target again before the PostScript output is finished.
  ZaOutputMode = 0;
  FinishPS();
}

// Coordinates are narrowed to 16 bits in both modes, so a caller must keep them within
// -32768..32767: 40000 would become -25536.
void ZaDrawLine(Display* dpy, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
  if (ZaOutputMode == 0)
    XDrawLine(dpy, d, gc, static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2),
              static_cast<short>(y2));
  else if (ZaOutputMode == 1)
    XPSDrawLine(dpy, d, gc, static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2),
                static_cast<short>(y2));
}

void ZaDrawLines(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode) {
  // Only the X branch cuts the list, since the request limit belongs to the server; the PostScript
  // writer gets it whole.
  if (ZaOutputMode == 0)
    InPointChunks(dpy, points, count, [&](XPoint* p, int n) { XDrawLines(dpy, d, gc, p, n, mode); });
  else if (ZaOutputMode == 1)
    XPSDrawLines(dpy, d, gc, points, count);
}

void ZaDrawPoints(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode) {
  if (ZaOutputMode == 0)
    InPointChunks(dpy, points, count, [&](XPoint* p, int n) { XDrawPoints(dpy, d, gc, p, n, mode); });
  else if (ZaOutputMode == 1)
    XPSDrawPoints(dpy, d, gc, points, count, mode);
}

void ZaDrawSegments(Display* dpy, Drawable d, GC gc, XSegment* segments, int count) {
  // The request size counts units of 4 bytes and a segment takes two, so this stays well below the
  // limit: a size of 4096 gives 255 segments a request.
  if (ZaOutputMode == 0)
    InChunks(segments, count, XMaxRequestSize(dpy) / 16 - 1,
             [&](XSegment* s, int n) { XDrawSegments(dpy, d, gc, s, n); });
  else if (ZaOutputMode == 1)
    XPSDrawSegments(dpy, d, gc, segments, count);
}

void ZaFillPolygon(Display* dpy, Drawable d, GC gc, XPoint* points, int count, int mode) {
  // Complex tells the server that the outline may cross itself, so callers need not supply a
  // convex shape.
  if (ZaOutputMode == 0)
    InPointChunks(dpy, points, count, [&](XPoint* p, int n) { XFillPolygon(dpy, d, gc, p, n, Complex, mode); });
  else if (ZaOutputMode == 1)
    XPSFillPolygon(dpy, d, gc, points, count);
}

void ZaFillRectangles(Display* dpy, Drawable d, GC gc, XRectangle* rects, int count) {
  // A rectangle takes 8 bytes, two units of the request size; 4096 units give 511 rectangles,
  // about a quarter of what the limit allows.
  if (ZaOutputMode == 0)
    InChunks(rects, count, XMaxRequestSize(dpy) / 8 - 1,
             [&](XRectangle* r, int n) { XFillRectangles(dpy, d, gc, r, n); });
  else if (ZaOutputMode == 1)
    XPSFillRectangles(dpy, d, gc, rects, count);
}

void ZaFillArc(Display* dpy, Drawable d, GC gc, int x, int y, unsigned int w, unsigned int h, int angle1,
               int angle2) {
  // Position and size are narrowed as the protocol needs, but the angles pass unchanged; X counts
  // them in 64ths of a degree.
  if (ZaOutputMode == 0)
    XFillArc(dpy, d, gc, static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
             static_cast<unsigned short>(h), angle1, angle2);
  else if (ZaOutputMode == 1)
    XPSFillArc(dpy, d, gc, static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w),
               static_cast<unsigned short>(h), angle1, angle2);
}

void ZaDrawCenteredString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                          int length) {
  // Integer division rounds the half width down: a text 41 pixels wide centred on x = 100 starts
  // at 80.
  DrawText(dpy, d, gc, font, x - TextWidth(font, text, length) / 2, y + HalfHeight(font), text, length, false);
}

void ZaFillCenteredString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                          int length) {
  DrawText(dpy, d, gc, font, x - TextWidth(font, text, length) / 2, y + HalfHeight(font), text, length, true);
}

void ZaDrawRtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length) {
  // The whole width is taken off, so the text ends at x.
  DrawText(dpy, d, gc, font, x - TextWidth(font, text, length), y + HalfHeight(font), text, length, false);
}

void ZaFillRtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length) {
  DrawText(dpy, d, gc, font, x - TextWidth(font, text, length), y + HalfHeight(font), text, length, true);
}

void ZaDrawLtAlignedString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                           int length) {
  DrawText(dpy, d, gc, font, x, y + HalfHeight(font), text, length, false);
}

void ZaDrawVertString(Display* dpy, Drawable d, GC gc, XFontStruct* font, int x, int y, const char* text,
                      int length) {
  // A font is required here, unlike in the other string functions, because its height is the step
  // from one character to the next.
  if (length <= 0 || text == nullptr || font == nullptr) return;
  int height = font->max_bounds.ascent + font->max_bounds.descent;
  // The first character's width sets the left edge for all of them, so wider or narrower ones
  // below line up on the left and not on their centres.
  int left = x - TextWidth(font, text, 1) / 2;
  int baseline = y - (length * height) / 2;
  for (int i = 0; i < length; i++, baseline += height) DrawText(dpy, d, gc, font, left, baseline, text + i, 1, false);
}
