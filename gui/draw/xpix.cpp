// xpix: a plain Pix gadget in a draw element, and the pix flag word that
// every pix element type shares (its SET and the pixflags command).
#include <X11/Intrinsic.h>

#include <X11/StringDefs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/za.h"
#include "kernel/kernel.h"
#include "shell/debug.h"
#include "shell/shell.h"
#include "sys/getopt.h"
#include "widgets/pix.h"
#include "widgets/resources.h"

namespace {

// One table serves both directions: SET writes through it with kz_convert and XUPDATE goes through
// it with zk_convert. The pixflags field has no row because zaSetPixFlags takes it before the rows
// are tried.
const KZconvert kXPixRows[] = {
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"fg", XtNforeground},
};
constexpr int kXPixRowCount = static_cast<int>(sizeof kXPixRows / sizeof kXPixRows[0]);

// A text shorter than the prefix does not match, since strncmp stops at its end: "is_" does not
// begin with "is_s".
bool Begins(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The names of the flag bits, in the order the command lists them.
struct FlagName {
  int bit;
  const char* name;
};
// One bit to a row, so a combined word prints as several names: 0x20800 comes out as "pc po ". The
// rows are not in bit order, and moving one changes the order of the command's answer.
const FlagName kFlagNames[] = {
    {0x1, "v"},
    {0x2, "c"},
    {0x4, "is_sel"},
    {0x8, "is_icon"},
    {0x10000, "is_flat"},
    {0x20, "update_self_on_set_not"},
    {0x100, "update_self_on_step_not"},
    {0x10, "update_all_on_set"},
    {0x80, "update_all_on_step"},
    {0x40, "update_with_undraw"},
    {0x200, "m"},
    {0x400, "r"},
    {0x800, "pc"},
    {0x20000, "po"},
    {0x1000, "%c"},
    {0x40000, "%o"},
    {0x2000, "hlt1"},
    {0x4000, "hlt2"},
    {0x8000, "hlt3"},
    {0x80000, "f"},
    {0x100000, "t"},
};

const char* const kPixflagsHelp[] = {
    "Pix setting syntax: set <element> pixflags [~]<pixflag>",
    "The optional '~' prefix unsets the pixflag",
    "",
    "All pixflags default to zero (unset).",
    "Available pixflags:",
    "v[isible_not]   -   not visible when set",
    "c[lickable_not] -   insensitive to clicks",
    "is_s[elected]   -   selected by a previous click",
    "is_i[con]   -   acts as an icon",
    "is_f[lat]   -   Always uses xy coord system",
    "update_all_on_set   -   forces entire draw to refresh when a field is set",
    "update_self_on_set_not  -   disables self redraw when a field is set",
    "update_all_on_step  -   forces entire draw to refresh every clock tick",
    "update_self_on_step -   disables redraw of self every clock tick",
    "update_with_undraw  -   undraws self before redrawing",
    "m[ove-sensitive -   Enables sensistivity to move events",
    "r[esizable-not] -   Disables resizing of pix",
    "pc[oords]   -   Use pixel coords",
    "po[ffset]   -   Use pixel offset",
    "pb[oth]     -   Use both pixel coords and pixel offset",
    "%c[oords]  -   Use percent of screen for coords",
    "%o[ffset]  -   Use percent of screen for offset",
    "%b[oth]        -   Use percent for both coords and offset",
    "hlt1        -   Disable highlight # 1",
    "hlt2        -   Enable highlight # 2",
    "hlt3        -   Enable highlight # 3",
    "f[lush_not] -   Disable XFlush in clocked pixes",
    "t[translate_not]    -   Disable translations of pix",
    "",
    "In general you can abbreviate the pixflag name to the shortest unique name",
};

}  // namespace

// Turns a flag name or a decimal number into bits. Often the first letter alone decides, so any
// word starting with "m" gives 0x200. A null or unknown text gives 0, which sets or clears nothing
// in zaSetPixFlags.
int zaCvtFlag(const char* text) {
  if (!text) return 0;
  switch (text[0]) {
    case 'v': return 0x1;
    case 'c': return 0x2;
    case 'i':
      // These three share "is_", so the fourth letter is needed to tell them apart.
      if (Begins(text, "is_s")) return 0x4;
      if (Begins(text, "is_i")) return 0x8;
      if (Begins(text, "is_f")) return 0x10000;
      return 0;
    case 'u':
      if (std::strcmp(text, "update_all_on_set") == 0) return 0x10;
      // A prefix test, so the name is accepted with or without its "_not" ending.
      if (Begins(text, "update_self_on_set")) return 0x20;
      if (std::strcmp(text, "update_with_undraw") == 0) return 0x40;
      if (std::strcmp(text, "update_all_on_step") == 0) return 0x80;
      if (Begins(text, "update_self_on_step")) return 0x100;
      return 0;
    case 'm': return 0x200;
    case 'r': return 0x400;
    case 'p':
      if (text[1] == 'c') return 0x800;
      if (text[1] == 'o') return 0x20000;
      // Both pixel bits at once: 0x800 | 0x20000.
      if (text[1] == 'b') return 0x20800;
      return 0;
    case '%':
      if (text[1] == 'c') return 0x1000;
      if (text[1] == 'o') return 0x40000;
      if (text[1] == 'b') return 0x41000;
      return 0;
    case 'h':
      if (Begins(text, "hlt1")) return 0x2000;
      if (std::strcmp(text, "hlt2") == 0) return 0x4000;
      if (std::strcmp(text, "hlt3") == 0) return 0x8000;
      return 0;
    case 'f': return 0x80000;
    case 't': return 0x100000;
    // Base 10 only: "12" gives 0xc, but "0x10" stops at the x and gives 0.
    default: return std::atoi(text);
  }
}

// Returns 1 only if the words were a pixflags setting; 0 leaves them for the caller to try as
// ordinary fields.
int zaSetPixFlags(Element* element, int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[0], "pixflags") != 0) return 0;
  xpix_type* pix = static_cast<xpix_type*>(element);
  const char* v = argv[1];
  // Either sign clears the bits named after it and leaves the rest: 0x3 with "~c" becomes 0x1. A
  // number is merged in the same way, not assigned: 0x1 with "6" becomes 0x7.
  if (v[0] == '~' || v[0] == '-')
    pix->pixflags &= ~zaCvtFlag(v + 1);
  else
    pix->pixflags |= zaCvtFlag(v);
  // The gadget gets the whole merged word, not just the changed bit. Without a widget the
  // element's field still keeps the setting.
  if (Widget w = zaElementWidget(element)) ZaXtVaSetValues(w, XtNpixflags, pix->pixflags, nullptr);
  return 1;
}

// The result says only whether pixflags was handled: 0 also follows a field passed to kz_convert.
// XPix and XGif hand it back as their SET result.
int zaSetPixFields(Element* element, Action* action, const KZconvert* rows, int nrows) {
  if (zaSetPixFlags(element, action->argc, action->argv)) return 1;
  if (action->argc == 0) return 0;
  kz_convert(element, rows, nrows, action->argc, action->argv);
  return 0;
}

// With no draw above the element this returns null before touching the field, so the caller's
// CREATE can fail with nothing to undo.
Widget zaMakePixGadget(Element* element, const char* name, WidgetClass cls, char** field) {
  Widget draw = zaFindParentDraw(element);
  if (!draw) return nullptr;
  Widget gadget = XtVaCreateManagedWidget(name, cls, draw, nullptr);
  *field = reinterpret_cast<char*>(gadget);
  XtAddCallback(gadget, XtNcallback, zaCallbackFn, element);
  // Pairs with zaDrawDisown in DELETE, which must succeed before the gadget may be destroyed.
  zaDrawClaim(element);
  return gadget;
}

// Translates both ways: "3" answers "v c " and "c" answers "2". Each path returns a CopyString
// text, as the local answer ends with the call.
char* do_pixflags(int argc, char** argv) {
  initopt(argc, argv, "pixflag_name_or_number");
  if (Q_getopt(argc, argv) != 0) {
    printoptusage(argc, argv);
    for (const char* line : kPixflagsHelp) std::printf("%s\n", line);
    return CopyString("");
  }
  const char* arg = optargv[1];
  int n = std::atoi(arg);
  std::string answer;
  // Zero means the argument did not start with a nonzero number, so it is taken as a name. A plain
  // "0" also goes that way and still answers "0".
  if (n != 0) {
    for (const FlagName& f : kFlagNames)
      if (n & f.bit) answer += std::string(f.name) + " ";
  } else {
    answer = std::to_string(zaCvtFlag(arg));
  }
  return CopyString(answer.c_str());
}

int XPix(Element* element, Action* action) {
  xpix_type* pix = static_cast<xpix_type*>(element);
  if (debug > 1) ActionHeader("XPix", element, action);
  switch (action->type) {
    case PROCESS:
    case INIT:
    case RESET:
      return 0;
    case SET:
      return zaSetPixFields(element, action, kXPixRows, kXPixRowCount);
    case CREATE:
      // The first two words are the object and the element name, as zaCreateChild lays them out,
      // so options start at word 2. They are parsed only once the gadget exists.
      if (!zaMakePixGadget(element, action->argv[1], pixObjectClass, &pix->widget)) return 0;
      zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
      return 1;
    case COPY:
      // Not copied: the copy, which still holds this element's gadget, is
      // removed again without touching it.
      if (auto* copy = static_cast<xpix_type*>(action->data)) copy->widget = nullptr;
      return 0;
    case DELETE:
      // Disowning comes first so that it runs even when the widget is already null. An element
      // that does not own the gadget merely drops its pointer.
      if (zaDrawDisown(element) && pix->widget) XtDestroyWidget(reinterpret_cast<Widget>(pix->widget));
      pix->widget = nullptr;
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kXPixRows, kXPixRowCount, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, pix->script, pix->value);
      return 0;
  }
}
