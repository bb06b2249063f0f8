// CoreDraw: the composite in which the pix gadgets live. It maps the world
// rectangle xmin..xmax by ymin..ymax onto its window, finds the gadget under
// the pointer and reports presses, double clicks, drags, drops, entering
// and leaving; its keys pan, zoom, restore and print the view.
#pragma once

#include <X11/Intrinsic.h>

#include <climits>

extern WidgetClass coredrawWidgetClass;

#define XtNxmin "xmin"
#define XtNxmax "xmax"
#define XtNymin "ymin"
#define XtNymax "ymax"
#define XtNzmin "zmin"
#define XtNzmax "zmax"
#define XtNdrawflags "drawflags"

// drawflags: 1 draws nothing; 2 refresh suspended (kept for the interface
// layer); 256 a full redraw is pending.
enum : int { ZaDRAW_NOTHING = 1, ZaDRAW_REFRESH_SUSPENDED = 2, ZaDRAW_REDRAW_PENDING = 256 };

// Pixel coordinates are kept within +-16384, well inside the 16 bits X
// draws with. A coordinate that is not a number, or any point of a draw
// whose range is empty, becomes ZaPIXEL_GAP: such a point is not drawn, and
// a line through it breaks there.
constexpr int ZaPIXEL_LIMIT = 16384;
constexpr int ZaPIXEL_GAP = INT_MIN;
int ZaPixelFromFloat(double v);
// A depth: not a number gives 0; kept within +-2^30.
int ZaDepthFromFloat(double v);

void ResizeDraws(Widget draw);
// The pix under the pointer of a button or crossing event, the draw itself,
// or nullptr when the pointer is outside the draw.
Widget ZaFindNearestPix(Widget draw, XEvent* event);
void ZaDrawForceExpose(Widget draw);

// Fixed conversions: pixels counted up from the bottom edge, and percent of
// the window.
void PixelTransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz);
void PixelTransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count);
void PixelBackTransform(Widget w, int px, int py, float* x, float* y, float* z);
void PctTransformPoint(Widget w, double x, double y, double z, int* px, int* py, int* pz);
void PctTransformPoints(Widget w, double* x, double* y, double* z, int* px, int* py, int* pz, int count);
void PctBackTransform(Widget w, int px, int py, float* x, float* y, float* z);

// The draw class's own conversions (CoreDraw's or a subclass's).
void ZaTransformPoint(Widget draw, double x, double y, double z, int* px, int* py, int* pz);
void ZaTransformPoints(Widget draw, double* x, double* y, double* z, int* px, int* py, int* pz, int count);
void ZaBackTransform(Widget draw, int px, int py, float* x, float* y, float* z);

Boolean ZaCvtFloatToString(Display* dpy, XrmValue* args, Cardinal* num_args, XrmValue* from, XrmValue* to,
                           XtPointer* converter_data);

// Lines through points in pixels; a gap point ends one line and the next
// point starts another.
void ZaDrawPixelLines(Display* dpy, Drawable d, GC gc, const int* px, const int* py, int count);
