// The draw windows xcoredraw, xdumbdraw and xdraw: a draw widget inside a
// frame of the nearest form above the element. The element mirrors the
// widget's view resources; changes made in the window come back as XUPDATE
// naming the resources to read back.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/kernel.h"
#include "shell/debug.h"
#include "shell/shell.h"
#include "widgets/coredraw.h"
#include "widgets/draw.h"
#include "widgets/dumbdraw.h"
#include "widgets/form.h"
#include "widgets/frame.h"
#include "widgets/resources.h"

namespace {

const KZconvert kCoreDrawRows[] = {
    {"xmin", XtNxmin}, {"xmax", XtNxmax}, {"ymin", XtNymin}, {"ymax", XtNymax}, {"drawflags", XtNdrawflags},
};
const KZconvert kDumbDrawRows[] = {
    {"axis", XtNaxis}, {"xmin", XtNxmin}, {"xmax", XtNxmax}, {"ymin", XtNymin},
    {"ymax", XtNymax}, {"zmin", XtNzmin}, {"zmax", XtNzmax}, {"drawflags", XtNdrawflags},
};
const KZconvert kDrawRows[] = {
    {"transform", XtNtransform}, {"xmin", XtNxmin}, {"xmax", XtNxmax}, {"ymin", XtNymin}, {"ymax", XtNymax},
    {"zmin", XtNzmin},           {"zmax", XtNzmax}, {"vx", XtNvx},     {"vy", XtNvy},     {"vz", XtNvz},
    {"rv", XtNrv},               {"rz", XtNrz},     {"drawflags", XtNdrawflags},
};
template <int N>
constexpr int Rows(const KZconvert (&)[N]) {
  return N;
}

// The fields every draw window begins with (each draw struct declares them
// first, in this order).
struct DrawHead : element_type {
  char* widget;
  char* fg;
  char* bg;
  char* xgeom;
  char* ygeom;
  char* wgeom;
  char* hgeom;
};

// A bound as "%f" writes it, however many digits that takes (a range of
// 1e32 needs 40 characters before the terminator).
std::string FormatBound(float v) {
  int n = std::snprintf(nullptr, 0, "%f", static_cast<double>(v));
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, "%f", static_cast<double>(v));
  return text;
}

// CREATE of every draw window: a framed draw widget in the nearest form,
// mapped only after the creation options are applied. 0 without a form.
int CreateDraw(Element* element, Action* action, WidgetClass cls, const KZconvert*, int,
               void (*defaults)(Element*)) {
  DrawHead* head = static_cast<DrawHead*>(element);
  Widget form = zaFindParentForm(element);
  if (!form) return 0;
  static char kHeight[] = "80%";
  Widget frame = XtVaCreateManagedWidget(zaFullName(element), framedWidgetClass, form, XtVaTypedArg, XtNhGeometry,
                                         XtRString, kHeight, static_cast<int>(sizeof kHeight), XtNchildClass, cls,
                                         XtNmappedWhenManaged, False, nullptr);
  Widget draw = ZaGetFramedChild(frame);
  head->widget = reinterpret_cast<char*>(draw);
  if (defaults) defaults(element);
  XtAddCallback(draw, XtNcallback, zaCallbackFn, element);
  zaDrawClaim(element);
  if (action->argc > 2) zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
  // Maps it now when the form is on the screen, else when it is realized.
  XtSetMappedWhenManaged(frame, True);
  zaGetGeom(element);
  return 1;
}

void DeleteDraw(Element* element) {
  DrawHead* head = static_cast<DrawHead*>(element);
  // A refused copy still holds its source's widget: it frees nothing.
  if (!zaDrawDisown(element)) head->widget = nullptr;
  if (!head->widget) return;
  Widget draw = reinterpret_cast<Widget>(head->widget);
  Widget frame = XtParent(draw);
  head->widget = nullptr;
  XtDestroyWidget(frame ? frame : draw);
}

void SetText(char** field, const char* text) {
  PutOwnedText(field, text);
}

void DrawDefaults(Element* element) {
  xdraw_type* d = static_cast<xdraw_type*>(element);
  SetText(&d->fg, "black");
  d->xmin = d->ymin = d->zmin = 0;
  d->xmax = d->ymax = d->zmax = 1;
  d->cx = d->cy = d->cz = 0.5f;
  d->wx = d->wy = 1;
  SetText(&d->transform, "z");
}

bool ViewIsZ(const xdraw_type* d) { return d->transform && std::strcmp(d->transform, "z") == 0; }

// The common answers of the three handlers; SET is the caller's.
int CommonDraw(Element* element, Action* action, char* script, WidgetClass cls, const KZconvert* rows, int count,
               void (*defaults)(Element*)) {
  switch (action->type) {
    case PROCESS:
    case INIT:
    case RESET:
      return 0;
    case CREATE:
      return CreateDraw(element, action, cls, rows, count, defaults);
    case SET:
      if (action->argc > 0) kz_convert(element, rows, count, action->argc, action->argv);
      return 0;
    case COPY:
      // A draw window is not copied; the copy is removed again.
      if (action->data) static_cast<DrawHead*>(action->data)->widget = nullptr;
      return 0;
    case DELETE:
      DeleteDraw(element);
      return 0;
    case XUPDATE:
      zk_convert(element, rows, count, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, script, "");
      return 0;
  }
}

// The xdraw fields set through their ranges; 1 when the field was one of them.
int SetDrawSpecial(xdraw_type* d, const char* field, const char* text) {
  float v = static_cast<float>(std::atof(text));
  auto shift = [v](float& lo, float& hi) {
    float delta = v - (lo + hi) / 2;
    lo += delta;
    hi += delta;
  };
  auto extent = [v](float& lo, float& hi) {
    float centre = (lo + hi) / 2;
    lo = centre - v / 2;
    hi = centre + v / 2;
  };
  auto bound = [v](float& b, float opposite) {
    if (v == opposite) return false;
    b = v;
    return true;
  };
  bool changed = true;
  if (std::strcmp(field, "cx") == 0) {
    shift(d->xmin, d->xmax);
  } else if (std::strcmp(field, "cy") == 0) {
    shift(d->ymin, d->ymax);
  } else if (std::strcmp(field, "cz") == 0) {
    shift(d->zmin, d->zmax);
  } else if (std::strcmp(field, "wx") == 0) {
    if (v == 0) return 1;
    extent(d->xmin, d->xmax);
    extent(d->ymin, d->ymax);
  } else if (std::strcmp(field, "wy") == 0) {
    if (v == 0) return 1;
    if (ViewIsZ(d))
      extent(d->ymin, d->ymax);
    else
      extent(d->zmin, d->zmax);
  } else if (std::strcmp(field, "xmin") == 0) {
    changed = bound(d->xmin, d->xmax);
  } else if (std::strcmp(field, "xmax") == 0) {
    changed = bound(d->xmax, d->xmin);
  } else if (std::strcmp(field, "ymin") == 0) {
    changed = bound(d->ymin, d->ymax);
  } else if (std::strcmp(field, "ymax") == 0) {
    changed = bound(d->ymax, d->ymin);
  } else if (std::strcmp(field, "zmin") == 0) {
    changed = bound(d->zmin, d->zmax);
  } else if (std::strcmp(field, "zmax") == 0) {
    changed = bound(d->zmax, d->zmin);
  } else {
    return 0;
  }
  if (changed) AssignDrawLimits(d);
  return 1;
}

}  // namespace

void zaSetDrawRefresh(Widget draw, int flag) {
  if (!draw) return;
  int flags = 0;
  XtVaGetValues(draw, XtNdrawflags, &flags, nullptr);
  int next = flag ? flags & ~2 : flags | 2;
  if (next != flags) ZaXtVaSetValues(draw, XtNdrawflags, next, nullptr);
}

void AssignDrawLimits(Element* element) {
  xdraw_type* d = static_cast<xdraw_type*>(element);
  d->wx = d->xmax - d->xmin;
  d->cx = (d->xmin + d->xmax) / 2;
  d->cy = (d->ymin + d->ymax) / 2;
  d->cz = (d->zmin + d->zmax) / 2;
  d->wy = ViewIsZ(d) ? d->ymax - d->ymin : d->zmax - d->zmin;
  std::string values[6] = {FormatBound(d->xmin), FormatBound(d->xmax), FormatBound(d->ymin),
                           FormatBound(d->ymax), FormatBound(d->zmin), FormatBound(d->zmax)};
  char names[6][5] = {"xmin", "xmax", "ymin", "ymax", "zmin", "zmax"};
  char* words[13];
  for (int i = 0; i < 6; i++) {
    words[2 * i] = names[i];
    words[2 * i + 1] = values[i].data();
  }
  words[12] = nullptr;
  kz_convert(element, kDrawRows, Rows(kDrawRows), 12, words);
}

int XCoreDraw(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XCoreDraw", element, action);
  xcoredraw_type* d = static_cast<xcoredraw_type*>(element);
  return CommonDraw(element, action, d->script, coredrawWidgetClass, kCoreDrawRows, Rows(kCoreDrawRows), nullptr);
}

int XDumbDraw(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XDumbDraw", element, action);
  xdumbdraw_type* d = static_cast<xdumbdraw_type*>(element);
  return CommonDraw(element, action, d->script, dumbdrawWidgetClass, kDumbDrawRows, Rows(kDumbDrawRows), nullptr);
}

int XDraw(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XDraw", element, action);
  xdraw_type* d = static_cast<xdraw_type*>(element);
  if (action->type == SET && action->argc >= 2 && SetDrawSpecial(d, action->argv[0], action->argv[1])) return 1;
  return CommonDraw(element, action, d->script, drawWidgetClass, kDrawRows, Rows(kDrawRows), DrawDefaults);
}
