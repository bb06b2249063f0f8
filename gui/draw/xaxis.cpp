// xaxis: an Axis gadget in the nearest draw element above. A range dragged
// on the axis comes back as XUPDATE; in a graph, the axis then carries its
// new range into the graph, whose plots and other axis follow.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstddef>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/kernel.h"
#include "shell/debug.h"
#include "widgets/axis.h"
#include "widgets/pix.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Code that views an xaxis element as an xpix_type finds these four fields only while both structs
// keep them at the same offsets; moving one in either struct stops the build here.
static_assert(offsetof(xaxis_type, widget) == offsetof(xpix_type, widget));
static_assert(offsetof(xaxis_type, script) == offsetof(xpix_type, script));
static_assert(offsetof(xaxis_type, value) == offsetof(xpix_type, value));
static_assert(offsetof(xaxis_type, pixflags) == offsetof(xpix_type, pixflags));
#pragma GCC diagnostic pop

namespace {

// Each row pairs an element field with a gadget resource. SET and XUPDATE share the table, so a
// row added here serves both directions.
const KZconvert kAxisRows[] = {
    {"fg", XtNforeground},
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"linewidth", XtNlinewidth},
    {"linestyle", XtNlinestyle},
    {"textcolor", XtNtextcolor},
    {"textmode", XtNaxisTextmode},
    {"textfont", XtNtextfont},
    {"units", XtNunits},
    {"title", XtNtitle},
    {"unitoffset", XtNunitoffset},
    {"titleoffset", XtNtitleoffset},
    {"ticklength", XtNticklength},
    {"tickmode", XtNtickmode},
    {"labeloffset", XtNlabeloffset},
    {"rotatelabels", XtNrotatelabels},
    {"axx", XtNaxx},
    {"axy", XtNaxy},
    {"axz", XtNaxz},
    {"axmin", XtNaxmin},
    {"axmax", XtNaxmax},
    {"axlength", XtNaxlength},
    {"tickx", XtNtickx},
    {"ticky", XtNticky},
    {"tickz", XtNtickz},
    {"labmin", XtNlabmin},
    {"labmax", XtNlabmax},
};
constexpr int kAxisRowCount = static_cast<int>(sizeof kAxisRows / sizeof kAxisRows[0]);
// Adding or removing a row means changing this number too.
static_assert(kAxisRowCount == 28);

}  // namespace

int XAxis(Element* element, Action* action) {
  if (debug > 1) ActionHeader("XAxis", element, action);
  xaxis_type* a = static_cast<xaxis_type*>(element);
  switch (action->type) {
    case PROCESS:
    case INIT:
    case RESET:
      return 0;
    case SET:
      return zaSetPixFields(element, action, kAxisRows, kAxisRowCount);
    case CREATE:
      // The gadget must exist before the creation options are applied; if it can't be made, CREATE
      // answers 0 and the options are never parsed.
      if (!zaMakePixGadget(element, element->name ? element->name : "axis", axisObjectClass, &a->widget)) return 0;
      if (action->argc > 2) zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
      return 1;
    // The disown call stands first in the test so that it runs even when the widget is null.
    case DELETE:
      // A copy that never ran COPY holds its source's gadget.
      if (zaDrawDisown(element) && a->widget) {
        XtDestroyWidget(reinterpret_cast<Widget>(a->widget));
        a->widget = nullptr;
      }
      return 0;
    case XUPDATE:
      // The fields are read back before the graph is told: if axmax goes from 1 to 2, the next
      // call passes 2, while the reverse order would pass the old 1.
      zk_convert(element, kAxisRows, kAxisRowCount, action->argc, action->argv);
      za_graph_update_axis(element, a->update_parent, a->axmin, a->axmax);
      return 0;
    default:
      // Any other action runs the element's script, with its value field as the text.
      zaExecuteFunction(element, action, a->script, a->value);
      return 0;
  }
}
