// The interface commands (showing, hiding, raising and redrawing element
// windows, colour scales, PostScript settings, X status, plotting a data
// file into a graph) and the routines that place an element's widget in the
// widget tree.
#include <X11/IntrinsicP.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/za.h"
#include "kernel/fields.h"
#include "kernel/library.h"
#include "kernel/startup.h"
#include "shell/builtins.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "widgets/colorscale.h"
#include "widgets/coredraw.h"
#include "widgets/postscript.h"
#include "widgets/zanto.h"

namespace {

// A null element, a missing base object and an unnamed base all answer false, so the walks up the
// element tree can call this without checks of their own.
bool BaseIs(Element* element, const char* name) {
  object_type* base = element ? BaseObject(element) : nullptr;
  return base && base->name && std::strcmp(base->name, name) == 0;
}

// Climbs n parents, or gives nullptr when the widget tree ends sooner.
Widget NthParent(Widget w, int n) {
  for (int i = 0; i < n && w; i++) w = XtParent(w);
  return w;
}

// A char* field of the element read in place; nullptr when it has none.
const char* TextField(Element* element, const char* field) {
  // The reported type is ignored, so callers must name a field that really is a char*, as xgeom
  // and ygeom are read here.
  int type = 0;
  char* address = GetFieldAdr(element, field, &type);
  return address ? *reinterpret_cast<char**>(address) : nullptr;
}

// The `shell` field wins when it is set; otherwise the shell is taken to be four parents above the
// form's widget.
Widget ShellOf(Element* form) {
  int type = 0;
  char* address = GetFieldAdr(form, "shell", &type);
  Widget shell = address ? *reinterpret_cast<Widget*>(address) : nullptr;
  return shell ? shell : NthParent(zaElementWidget(form), 4);
}

// The element the command's one argument names, when it is a widget element.
Element* VerifyWidget(int argc, char** argv) {
  initopt(argc, argv, "widget-element");
  // Any nonzero status prints the usage and ends the command, so optargv[1] is read only after a
  // clean parse.
  if (Q_getopt(argc, argv) != 0) {
    printoptusage(argc, argv);
    return nullptr;
  }
  const char* path = optargv[1];
  Element* element = GetElement(path);
  if (!element) {
    std::printf("error in %s: could not find widget-element %s\n", argv[0], path);
    return nullptr;
  }
  // An ID of 0 counts as no such class, and the element is then refused without asking CheckClass.
  int widget_class = ClassID("widget");
  if (widget_class == 0 || !CheckClass(element, widget_class)) {
    std::printf("error in %s: element %s is not a widget\n", argv[0], path);
    return nullptr;
  }
  return element;
}

// The shell of a top-level form, else the Framed around the element's widget.
Widget TargetOf(Element* element) {
  Widget w = zaElementWidget(element);
  // An element without a widget gives nullptr, which the commands take as nothing to do.
  if (!w) return nullptr;
  return zaIsTopLevelForm(element) ? ShellOf(element) : XtParent(w);
}

// The common path of raise, lower, map and unmap: find the element, pick its target window, run op
// on it. A bad argument is reported by VerifyWidget; a target without a window is passed over
// silently.
template <class Op>
void OnWindow(int argc, char** argv, Op op) {
  Element* element = VerifyWidget(argc, argv);
  if (!element) return;
  Widget target = TargetOf(element);
  // Before it is realized a widget has no X window, so op would have nothing valid to work on.
  if (!target || !XtIsRealized(target)) return;
  op(XtDisplay(target), XtWindow(target));
  // Xlib buffers requests; the flush sends this one now instead of at some later read or flush.
  XFlush(XtDisplay(target));
}

void ClearWithExposures(Widget w) {
  // A gadget has no window of its own, so XtIsWidget must keep it away from the XClearArea call.
  if (w && XtIsWidget(w) && XtIsRealized(w)) {
    // Width and height 0 reach to the window's edges, so all of it is cleared. The final True asks
    // the server for Expose events, and these make the widget draw itself again.
    XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
    XFlush(XtDisplay(w));
  }
}

}  // namespace

// ---- routines for element types ------------------------------------------------------------------

Widget zaFindParentForm(Element* element) {
  // The search starts at the parent, so a form never finds itself. The nearest xform ends it, even
  // if that form's widget is still null.
  for (Element* e = element ? element->parent : nullptr; e; e = e->parent)
    if (BaseIs(e, "xform")) return zaElementWidget(e);
  ZkError("%s", "Could not find any ancestor of type xform");
  return nullptr;
}

// Goes by position in the element tree alone: an xform at any height above counts, and the
// `nested` field is not consulted.
int zaIsNestedForm(Element* element) {
  for (Element* e = element ? element->parent : nullptr; e; e = e->parent)
    if (BaseIs(e, "xform")) return 1;
  return 0;
}

int zaIsNestedOptionSet(Element* element) {
  int type = 0;
  char* address = GetFieldAdr(element, "nested", &type);
  if (!address) return 0;
  // The field's type decides how many bytes are read; reading a short as an int would take in its
  // neighbour's bytes. A missing field or another type counts as not set.
  switch (type) {
    case FIELD_TYPE_SHORT: return *reinterpret_cast<short*>(address) != 0;
    case FIELD_TYPE_INT: return *reinterpret_cast<int*>(address) != 0;
    case FIELD_TYPE_CHAR: return *address != 0;
    default: return 0;
  }
}

Widget zaFindParentDraw(Element* element) {
  // Unlike zaFindParentForm, this starts at the element itself, so a draw finds its own widget.
  for (Element* e = element; e; e = e->parent)
    if (BaseIs(e, "xcoredraw") || BaseIs(e, "xdumbdraw") || BaseIs(e, "xdraw") || BaseIs(e, "xgraph")) {
      Widget w = zaElementWidget(e);
      // The name alone is not enough: a match whose widget is missing or not a CoreDraw is skipped
      // and the walk goes on upward.
      if (w && XtIsSubclass(w, coredrawWidgetClass)) return w;
    }
  ZkError("%s", "Could not find any ancestor subclassed from CoreDraw");
  return nullptr;
}

// When no draw is found, the message has been printed and the null widget is ignored.
void zaUpdateParentDraw(Element* element) { ClearWithExposures(zaFindParentDraw(element)); }

void zaRedraw(Element* element) {
  int widget_class = ClassID("widget");
  if (widget_class == 0 || !CheckClass(element, widget_class)) {
    std::printf("error in zaRedraw: element %s is not a widget\n", Pathname(element));
    return;
  }
  ClearWithExposures(zaElementWidget(element));
}

char* zaFullName(Element* element) {
  // Names of any length: the text grows with them.
  static std::string name;
  // Index 0 is left out of the text: an element "a" gives "a" at index 0 and "a[3]" at index 3.
  if (!element)
    name = "default";
  else if (element->index != 0)
    name = std::string(element->name ? element->name : "") + "[" + std::to_string(element->index) + "]";
  else
    name = element->name ? element->name : "";
  return name.data();
}

char* zaSimplotName(int cell, int overlay) {
  static std::string name;
  // Cell 2 and overlay 0 give "2 0"; zasimplot uses this as the last part of the plot's path.
  name = std::to_string(cell) + " " + std::to_string(overlay);
  return name.data();
}

void zaCleanUp_SimplotDiskioInterfaces(Absff_Diskio_Interface* file, Absff_Variable_Interface* time,
                                       Absff_Variable_Interface* data) {
  // The routine is looked up by name on each call; if it is not registered, nothing is released.
  if (auto release = LibraryFunction<AbsffReleaseColumnFunc>("Absff_ReleaseColumn")) release(file, time, data);
}

// ---- commands ------------------------------------------------------------------------------------

void xinit_defunct(int, char**) { std::fprintf(stderr, "xinit is no longer necessary in KORVALE 2.0\n"); }

void zaraise(int argc, char** argv) {
  OnWindow(argc, argv, [](Display* dpy, Window win) { XRaiseWindow(dpy, win); });
}

void zalower(int argc, char** argv) {
  OnWindow(argc, argv, [](Display* dpy, Window win) { XLowerWindow(dpy, win); });
}

void zashow(int argc, char** argv) {
  OnWindow(argc, argv, [](Display* dpy, Window win) { XMapWindow(dpy, win); });
}

// Unmapping keeps the window, so zashow can bring it back.
void zahide(int argc, char** argv) {
  OnWindow(argc, argv, [](Display* dpy, Window win) { XUnmapWindow(dpy, win); });
}

void zashow_on_top(int argc, char** argv) {
  Element* element = VerifyWidget(argc, argv);
  if (!element) return;
  Widget target = TargetOf(element);
  if (!target || !XtIsRealized(target)) return;
  if (zaIsTopLevelForm(element)) {
    // Must come before the two reads below, since it brings xgeom and ygeom up to date with the
    // real window. A field without text counts as 0.
    zaGetGeom(element);
    const char* x = TextField(element, "xgeom");
    const char* y = TextField(element, "ygeom");
    ZaWMPositionHack(target, static_cast<short>(x ? std::atoi(x) : 0), static_cast<short>(y ? std::atoi(y) : 0));
  }
  XMapWindow(XtDisplay(target), XtWindow(target));
  XRaiseWindow(XtDisplay(target), XtWindow(target));
  XFlush(XtDisplay(target));
}

void zaupdate(int argc, char** argv) {
  Element* element = VerifyWidget(argc, argv);
  if (!element) return;
  Widget w = zaElementWidget(element);
  if (!w) return;
  // A draw re-projects its gadgets before the redraw.
  if (XtIsSubclass(w, coredrawWidgetClass)) ResizeDraws(w);
  ClearWithExposures(w);
}

void zacolorscale(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s colorscale\n", argv[0]);
    std::fprintf(stderr, "   colorscales : hot rainbow grey\n");
    return;
  }
  // Without a display or colour support the command ends before ZaMakeCmap is reached.
  if (!ZkDisplay()) {
    std::fprintf(stderr, "Zanto cannot be supported in this display\n");
    std::fprintf(stderr, "Check DISPLAY env variable and restart korvale\n");
    return;
  }
  if (!ZaColorSupported()) {
    std::fprintf(stderr, "Color not supported in this display\n");
    std::fprintf(stderr, "Not loading colorscale: %s\n", argv[1]);
    return;
  }
  ZaMakeCmap(argv[1], 0);
}

void zaps(int argc, char** argv) { ZaSetPSparms(argc, argv); }

void zaflushevents(int, char**) { ZkEventLoop(); }

// Gives 1 only when X was not switched off and a display is open; with X off, ZkDisplay is not
// called.
int zagetstat(int, char**) { return !KOROPT_NoX && ZkDisplay() != nullptr; }

void zasimplot(int argc, char** argv) {
  const char* command = argv[0];
  initopt(argc, argv, "graphelm pathtofile -cell cellnum -skip skipby -overlay overlaynum -offset overlayoffset "
                      "-color col -gain gainval -old");
  // The count includes the command word: command, graph and file make 3.
  if (optargc != 3) {
    printoptusage(argc, argv);
    return;
  }
  // Both are read by position, straight after the command word, and kept as copies for the rest of
  // the command.
  std::string graph_path = argv[1], file_path = argv[2];
  Element* graph = GetElement(graph_path.c_str());
  if (!graph || !BaseIs(graph, "xgraph")) {
    std::fprintf(stderr, "Error in '%s': %s is not a graph \n", command, graph_path.c_str());
    return;
  }
  int cell = 0, skip = 1, overlay = 0;
  float offset = 0.0f;
  std::string color = "Black";
  int status;
  // atoi gives 0 for a word without digits, so "-skip abc" sets skip to 0 and is refused by the
  // check after the loop.
  while ((status = Q_getopt(argc, argv)) == OPT_OPTION) {
    std::string option = Q_optopt;
    if (option == "-cell")
      cell = std::atoi(optargv[1]);
    else if (option == "-skip")
      skip = std::atoi(optargv[1]);
    else if (option == "-overlay")
      overlay = std::atoi(optargv[1]);
    else if (option == "-offset")
      offset = Atof(optargv[1]);
    else if (option == "-color")
      color = optargv[1];
    else if (option == "-gain")
      std::fprintf(stderr, "%s: %s option is not implemented\n", command, option.c_str());
  }
  if (status == OPT_BADOPTION) {
    // The index is checked against argc and for a null word, so that %s is always given a string.
    std::fprintf(stderr, "%s: Error while processing option %s\n", command,
                 Q_optind < argc && argv[Q_optind] ? argv[Q_optind] : "");
    printoptusage(argc, argv);
    return;
  }
  // A step below 1 would never reach the end of the column.
  if (status < 0 || skip < 1) {
    printoptusage(argc, argv);
    return;
  }
  // Both routines are found before anything is created, so a missing graph library leaves no empty
  // plot behind.
  auto acquire = LibraryFunction<ZaAcquireOverlayFunc>("zaAcquireOverlay");
  auto add_point = LibraryFunction<ZaAddPtsToPlotFunc>("zaAddPtsToPlot");
  if (!acquire || !add_point) {
    std::fprintf(stderr, "%s: the graph library is not loaded\n", command);
    return;
  }
  Element* overlay_element = acquire(graph);
  if (!overlay_element) return;
  // The plot is made as a child of the overlay element: with the defaults its path ends in "/0 0".
  std::string plot_path = std::string(Pathname(overlay_element)) + "/" + zaSimplotName(cell, overlay);
  {
    std::string w0 = "create", w1 = "xplot", w3 = "-fg";
    // do_create takes writable words, hence the named strings that outlive the call. The path
    // stays one word despite its space, and the closing null is not among the 5 counted.
    char* words[] = {w0.data(), w1.data(), plot_path.data(), w3.data(), color.data(), nullptr};
    do_create(5, words);
  }

  // If the plot has gone, its remaining points are dropped while the column is read on.
  zaSimplotReadColumn(file_path.c_str(), cell, skip, offset, [&](const char* x, const char* y) {
    // Found again for every point: a script may delete the plot meanwhile.
    if (Element* plot = GetElement(plot_path.c_str())) add_point(plot, const_cast<char*>(x), const_cast<char*>(y));
  });
}

int zaSimplotReadColumn(const char* path, int cell, int skip, float offset,
                        const std::function<void(const char*, const char*)>& add) {
  // Checked here too, since callers other than zasimplot can reach this function.
  if (skip < 1) return 0;
  auto read = LibraryFunction<AbsffReadColumnFunc>("Absff_ReadColumn");
  if (!read) {
    std::fprintf(stderr, "xsimplot: the file library is not loaded\n");
    return 0;
  }
  // A negative status means a bad cell and adds a message here; both that and 0 return 0, and a
  // positive status returns 1.
  int status = read(path, cell, skip, offset, add);
  if (status < 0) std::fprintf(stderr, "xsimplot error: invalid cell '%d' specified\n", cell);
  return status > 0 ? 1 : 0;
}
