// xsphere and xshape: a Sphere gadget and a Shape gadget in the nearest draw
// element above. An xshape owns the coordinates its gadget draws, in three
// interpolation tables of the tables library whose entry arrays the gadget
// reads in place; every change of entries is followed by a re-projection.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/draw/draw_tables.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "shell/builtins.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "widgets/coredraw.h"
#include "widgets/pix.h"
#include "widgets/resources.h"
#include "widgets/shape.h"
#include "widgets/sphere.h"

// The pix fields every pix record begins with, read in place by the shared
// pix routines. (The records derive from element_type, which makes offsetof
// conditionally supported; g++ supports it.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define PIN_PIX_FIELDS(type)                                                                \
  static_assert(offsetof(type, widget) == offsetof(xpix_type, widget), #type " widget");   \
  static_assert(offsetof(type, fg) == offsetof(xpix_type, fg), #type " fg");               \
  static_assert(offsetof(type, script) == offsetof(xpix_type, script), #type " script");   \
  static_assert(offsetof(type, tx) == offsetof(xpix_type, tx), #type " tx");               \
  static_assert(offsetof(type, value) == offsetof(xpix_type, value), #type " value");      \
  static_assert(offsetof(type, pixflags) == offsetof(xpix_type, pixflags), #type " pixflags")
PIN_PIX_FIELDS(xsphere_type);
PIN_PIX_FIELDS(xshape_type);
PIN_PIX_FIELDS(xgif_type);
#undef PIN_PIX_FIELDS
#pragma GCC diagnostic pop

// The table fields read here in place.
static_assert(offsetof(interpol_struct, xdivs) == 16, "interpol_struct xdivs");
static_assert(offsetof(interpol_struct, xmin) == 0 && offsetof(interpol_struct, xmax) == 8,
              "interpol_struct range");
static_assert(offsetof(interpol_struct, table) == 80, "interpol_struct table");

namespace {

// ---- elements that own their gadgets -----------------------------------------------------------

// A copy the kernel makes is a byte copy: until its COPY gives it a gadget
// and arrays of its own it holds its source's, and must free none of them.
std::unordered_set<const Element*>& Owners() {
  static std::unordered_set<const Element*> owners;
  return owners;
}

}  // namespace

void zaDrawClaim(Element* element) {
  if (element) Owners().insert(element);
}

bool zaDrawDisown(Element* element) { return element && Owners().erase(element) != 0; }

namespace {

// ---- the tables library's routines ------------------------------------------------------------

struct XShapeName {
  static constexpr const char* kName = "xshape";
};
using Tables = ZaTableRoutines<XShapeName>;

int SetTables(Element* element, int argc, char** argv, void* data) {
  return Tables::SetTables(element, argc, argv, data, "xpts ypts zpts");
}

// ---- field-to-resource rows ---------------------------------------------------------------------

const KZconvert kSphereRows[] = {
    {"tx", XtNpixX}, {"ty", XtNpixY}, {"tz", XtNpixZ}, {"fg", XtNforeground}, {"r", XtNr},
};
const KZconvert kShapeRows[] = {
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"fg", XtNforeground},
    {"drawmode", XtNdrawmode},
    {"npts", XtNnpts},
    {"linewidth", XtNlinewidth},
    {"linestyle", XtNlinestyle},
    {"capstyle", XtNcapstyle},
    {"joinstyle", XtNjoinstyle},
    {"text", XtNtext},
    {"textcolor", XtNtextcolor},
    {"textmode", XtNtextmode},
    {"textfont", XtNtextfont},
    {"font", XtNtextfont},
};
template <int N>
constexpr int Rows(const KZconvert (&)[N]) {
  return N;
}

constexpr int kPathMsg = 0;         // PATH: the source's path becomes the value
constexpr size_t kValueBytes = 200;  // the value buffer of an xshape
constexpr int kRoom = 20;            // divisions beyond the points asked for

// Destroys a gadget and has its draw redrawn without it (a gadget never
// clears its own area).
void DestroyGadget(Widget w) {
  if (!w) return;
  Widget draw = XtParent(w);
  XtDestroyWidget(w);
  ZaDrawForceExpose(draw);
}

Widget GadgetOf(const void* element) { return reinterpret_cast<Widget>(static_cast<const xpix_type*>(element)->widget); }

void SetText(char** field, const char* text) {
  PutOwnedText(field, text);
}

// Pushes one field through its rows, as a setting of it would.
void PushField(Element* element, const KZconvert* rows, int count, const char* field, const char* value) {
  std::string f = field, v = value ? value : "";
  char* words[] = {f.data(), v.data(), nullptr};
  kz_convert(element, rows, count, 2, words);
}

// ---- xshape's tables ------------------------------------------------------------------------------

interpol_struct** Table(xshape_type* s, int axis) { return axis == 0 ? &s->xpts : axis == 1 ? &s->ypts : &s->zpts; }

int Entries(const interpol_struct* t) { return t && t->table && t->xdivs >= 0 ? t->xdivs + 1 : 0; }

// Entries every one of the three tables has: the most points the gadget may read.
int CommonEntries(xshape_type* s) {
  int n = INT_MAX;
  for (int axis = 0; axis < 3; axis++) n = std::min(n, Entries(*Table(s, axis)));
  return n;
}

// Room for n points and kRoom more in each table: a table with fewer
// entries is replaced by a larger one keeping its entries, the new ones 0.
// false, after a message, when the room cannot be had; nothing is lost then.
bool Enlarge(xshape_type* s, int n) {
  if (n < 0 || n > INT_MAX - kRoom - 1) {
    std::printf("error in %s: no room for %d points\n", Pathname(s), n);
    return false;
  }
  const int divisions = n + kRoom;
  for (int axis = 0; axis < 3; axis++) {
    interpol_struct** field = Table(s, axis);
    interpol_struct* old = *field;
    if (Entries(old) >= divisions + 1) continue;
    interpol_struct* t = old ? Tables::NewTable(divisions, old->xmin, old->xmax) : Tables::NewTable(divisions, 0, 1);
    if (!t) {
      std::printf("error in %s: no room for %d points\n", Pathname(s), n);
      return false;
    }
    if (old) {
      t->calc_mode = old->calc_mode;
      t->sx = old->sx;
      t->sy = old->sy;
      t->ox = old->ox;
      t->oy = old->oy;
      std::memcpy(t->table, old->table, sizeof(double) * static_cast<size_t>(Entries(old)));
    }
    Tables::AssignTable(field, t);
  }
  s->allocated_pts = CommonEntries(s);
  return true;
}

// The entry arrays and the count to the gadget (the arrays may have moved).
void PushPoints(xshape_type* s) {
  Widget w = GadgetOf(s);
  if (!w) return;
  auto array = [](interpol_struct* t) { return reinterpret_cast<XtArgVal>(t ? t->table : nullptr); };
  ZaXtVaSetValues(w, XtNxpts, array(s->xpts), XtNypts, array(s->ypts), XtNzpts, array(s->zpts), XtNnpts, s->npts,
                  nullptr);
}

void PushCount(xshape_type* s) {
  if (Widget w = GadgetOf(s)) ZaXtVaSetValues(w, XtNnpts, s->npts, nullptr);
}

void Reproject(xshape_type* s) {
  if (Widget w = GadgetOf(s)) ZaProjectAndDrawPix(w, 1);
}

// Point i := (x, y, z) for the numbers read (n of them, the rest kept).
void StorePoint(xshape_type* s, int i, const double* v, int n) {
  for (int axis = 0; axis < 3 && axis < n; axis++) (*Table(s, axis))->table[i] = v[axis];
}

// "[x,y,z][x,y,z]...": each group from a '[' on, with at least its first
// number, is point c (c from 0); the tables grow for as many groups as the
// text holds. A group without a number ends the reading with a message,
// leaving npts as it was. A text without any group (empty, or the "nil" a
// dump writes for the unused pts field) leaves npts too, so that reading a
// dump back keeps the points.
void SetCoords(xshape_type* s, const char* text) {
  if (text && std::strchr(text, '[')) {
    int c = 0;
    bool ok = true;
    for (const char* p = std::strchr(text, '['); p; p = std::strchr(p + 1, '[')) {
      double v[3];
      int n = std::sscanf(p, "[%lf,%lf,%lf]", &v[0], &v[1], &v[2]);
      if (n < 1) {
        std::fprintf(stderr, "error in syntax of coords at '%s'\n", p);
        ok = false;
        break;
      }
      if (c >= CommonEntries(s) && !Enlarge(s, c)) {
        ok = false;
        break;
      }
      StorePoint(s, c, v, n);
      c++;
    }
    if (ok) s->npts = c;
  }
  PushPoints(s);
  Reproject(s);
}

// After a whole table was assigned: the count within every table present.
void TablesChanged(xshape_type* s) {
  int limit = INT_MAX;
  for (int axis = 0; axis < 3; axis++)
    if (interpol_struct* t = *Table(s, axis)) limit = std::min(limit, Entries(t));
  if (limit != INT_MAX) s->npts = std::min(s->npts, limit);
  s->allocated_pts = CommonEntries(s) == INT_MAX ? 0 : CommonEntries(s);
  PushPoints(s);
  Reproject(s);
}

void SetCount(xshape_type* s, const char* text) {
  long n = std::strtol(text ? text : "", nullptr, 10);
  n = std::clamp(n, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX));
  if (n < 0) {
    std::printf("error in %s: npts (%d) must be >= 0\n", Pathname(s), static_cast<int>(n));
    return;
  }
  int count = static_cast<int>(n);
  if (count >= CommonEntries(s)) {
    if (!Enlarge(s, count)) return;
    s->npts = count;
    PushPoints(s);
    return;
  }
  s->npts = count;
  PushCount(s);
}

void AddPoint(xshape_type* s, Action* action) {
  if (action->argc <= 2 || s->npts < 0) return;
  if (s->npts >= CommonEntries(s) - 1 && !Enlarge(s, s->npts)) return;
  double v[3];
  for (int axis = 0; axis < 3; axis++) v[axis] = Atof(action->argv[axis]);
  StorePoint(s, s->npts, v, 3);
  s->npts++;
  PushPoints(s);
  Reproject(s);
}

void MovePoint(xshape_type* s, Action* action) {
  int n = std::min(s->npts, CommonEntries(s));
  if (action->argc != 3 || n <= 0) return;
  float x = Atof(action->argv[0]);
  float y = Atof(action->argv[1]);
  float z = Atof(action->argv[2]);
  const double *xs = s->xpts->table, *ys = s->ypts->table, *zs = s->zpts->table;
  int best = 0;
  float best_d = 0;
  for (int i = 0; i < n; i++) {
    float dx = static_cast<float>(xs[i]) - x, dy = static_cast<float>(ys[i]) - y, dz = static_cast<float>(zs[i]) - z;
    float d = dx * dx + dy * dy + dz * dz;
    if (i == 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  double v[3] = {x, y, z};
  StorePoint(s, best, v, 3);
  Reproject(s);
}

// PATH messages: the last one's source names the value.
void TakeSourcePath(xshape_type* s) {
  Element* source = nullptr;
  for (Msg* m : MsgsIn(s))
    if (m->type == kPathMsg) source = m->src;
  if (!source || !s->value) return;
  std::snprintf(s->value, kValueBytes, "%s", Pathname(source));
}

// The text fields an xshape owns (text and script are shared with copies).
char** OwnedTexts(xshape_type* s, int i) {
  char** texts[] = {&s->fg, &s->textfont, &s->drawmode, &s->textcolor, &s->capstyle, &s->linestyle, &s->joinstyle,
                    &s->textmode};
  return i < 8 ? texts[i] : nullptr;
}

// Forgets what a copy borrowed from its source, freeing nothing.
void ForgetBorrowed(xshape_type* s) {
  s->widget = nullptr;
  s->xpts = s->ypts = s->zpts = nullptr;
  s->value = nullptr;
  for (int i = 0; char** t = OwnedTexts(s, i); i++) *t = nullptr;
}

void FreeShape(xshape_type* s) {
  if (!zaDrawDisown(s)) {
    ForgetBorrowed(s);
    return;
  }
  DestroyGadget(GadgetOf(s));
  s->widget = nullptr;
  for (int axis = 0; axis < 3; axis++) Tables::AssignTable(Table(s, axis), nullptr);
  std::free(s->value);
  s->value = nullptr;
  for (int i = 0; char** t = OwnedTexts(s, i); i++) {
    FreeString(*t);
    *t = nullptr;
  }
}

// A Shape gadget for the element in draw, showing its tables.
Widget MakeShapeGadget(xshape_type* s, const char* name, Widget draw) {
  Widget w = XtVaCreateManagedWidget(name, shapeObjectClass, draw, nullptr);
  s->widget = reinterpret_cast<char*>(w);
  auto array = [](interpol_struct* t) { return reinterpret_cast<XtArgVal>(t ? t->table : nullptr); };
  ZaXtVaSetValues(w, XtNxpts, array(s->xpts), XtNypts, array(s->ypts), XtNzpts, array(s->zpts), nullptr);
  XtAddCallback(w, XtNcallback, zaCallbackFn, s);
  return w;
}

// The creation words with each "-coords" followed by its groups joined
// into one value: "-coords [0,0,0] [1,1,0]" gives "-coords" "[0,0,0][1,1,0]".
std::vector<std::string> JoinCoords(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 0; i < argc; i++) {
    out.emplace_back(argv[i]);
    if (std::strcmp(argv[i], "-coords") != 0 || i + 1 >= argc || argv[i + 1][0] == '-') continue;
    std::string joined;
    while (i + 1 < argc && argv[i + 1][0] != '-') joined += argv[++i];
    out.push_back(joined);
  }
  return out;
}

int CreateShape(xshape_type* s, Action* action) {
  Widget draw = zaFindParentDraw(s);
  if (!draw) return 0;
  for (int axis = 0; axis < 3; axis++) {
    interpol_struct* t = Tables::NewTable(kRoom, 0, 1);
    if (!t) {
      for (int a = 0; a < axis; a++) Tables::AssignTable(Table(s, a), nullptr);
      return 0;
    }
    Tables::AssignTable(Table(s, axis), t);
  }
  s->allocated_pts = kRoom + 1;
  s->npts = 0;
  s->value = static_cast<char*>(std::calloc(kValueBytes, 1));
  SetText(&s->fg, "black");
  SetText(&s->textcolor, "black");
  SetText(&s->drawmode, "DrawLines");
  SetText(&s->linestyle, "LineSolid");
  SetText(&s->capstyle, "CapButt");
  SetText(&s->joinstyle, "JoinMiter");
  SetText(&s->textmode, "draw");
  SetText(&s->textfont, "7x13bold");
  MakeShapeGadget(s, action->argv[1], draw);
  zaDrawClaim(s);
  std::vector<std::string> words = JoinCoords(action->argc - 2, action->argv + 2);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  zaParseCreateArgs(s, static_cast<int>(words.size()), argv.data());
  return 1;
}

// The copy gets tables, a value buffer and texts of its own, and its own
// gadget in its draw showing every field set.
int CopyShape(xshape_type* s, xshape_type* copy) {
  if (!copy) return 0;
  Widget draw = zaFindParentDraw(copy);
  if (!draw) {
    ForgetBorrowed(copy);
    return 0;
  }
  for (int axis = 0; axis < 3; axis++) {
    interpol_struct** field = Table(copy, axis);
    // The copy's field now counts as a user, so that replacing it by the
    // private copy takes nothing from the source.
    Tables::HoldTable(*field);
    Tables::DupTable(field);
  }
  copy->value = static_cast<char*>(std::calloc(kValueBytes, 1));
  if (copy->value && s->value) std::snprintf(copy->value, kValueBytes, "%s", s->value);
  for (int i = 0; char** t = OwnedTexts(copy, i); i++) *t = CopyString(*OwnedTexts(s, i));
  copy->widget = nullptr;
  Widget w = MakeShapeGadget(copy, zaFullName(copy), draw);
  ZaXtVaSetValues(w, XtNpixflags, copy->pixflags, nullptr);
  zaDrawClaim(copy);
  kz_convert_all(copy, kShapeRows, Rows(kShapeRows));
  return 1;
}

int SetShape(xshape_type* s, Action* action) {
  int argc = action->argc;
  char** argv = action->argv;
  if (zaSetPixFlags(s, argc, argv)) return 1;
  if (argc == 0) return 0;
  const char* field = argv[0];
  const char* value = argc > 1 ? argv[1] : nullptr;
  auto is = [field](const char* name) { return std::strcmp(field, name) == 0; };
  if (is("coords") || is("pts")) {
    SetCoords(s, value);
    return 1;
  }
  if (is("font")) {
    FreeString(s->textfont);
    s->textfont = nullptr;
    DirectSetElement(s, "textfont", value ? value : "");
    PushField(s, kShapeRows, Rows(kShapeRows), "font", value);
    return 1;
  }
  if (is("pixcolor")) {
    FreeString(s->fg);
    s->fg = nullptr;
    DirectSetElement(s, "fg", value ? value : "");
    if (Widget w = GadgetOf(s); w && value)
      ZaXtVaSetValues(w, XtVaTypedArg, XtNforeground, XtRString, value, static_cast<int>(std::strlen(value) + 1),
                      nullptr);
    return 1;
  }
  if (is("textcolor") || is("drawmode") || is("linestyle") || is("capstyle") || is("joinstyle") || is("textmode")) {
    // The kernel stores the new copy once this handler answers 0.
    char** text = is("textcolor") ? &s->textcolor
                  : is("drawmode") ? &s->drawmode
                  : is("linestyle") ? &s->linestyle
                  : is("capstyle") ? &s->capstyle
                  : is("joinstyle") ? &s->joinstyle
                                    : &s->textmode;
    FreeString(*text);
    *text = nullptr;
  } else if (is("value")) {
    if (value) {
      if (!s->value) s->value = static_cast<char*>(std::calloc(kValueBytes, 1));
      if (s->value) std::snprintf(s->value, kValueBytes, "%s", value);
    }
    return 1;
  } else if (SetTables(s, argc, argv, action->data)) {
    TablesChanged(s);
    return 1;
  } else if (std::strncmp(field + (field[0] ? 1 : 0), "pts->table", 10) == 0) {
    DirectSetElement(s, field, value ? value : "");
    Reproject(s);
    return 1;
  } else if (is("npts")) {
    SetCount(s, value);
    return 1;
  }
  kz_convert(s, kShapeRows, Rows(kShapeRows), argc, argv);
  return 0;
}

}  // namespace

int XSphere(Element* element, Action* action) {
  xsphere_type* s = static_cast<xsphere_type*>(element);
  if (debug > 1) ActionHeader("XSphere", element, action);
  switch (action->type) {
    case PROCESS:
    case INIT:
    case RESET:
      return 0;
    case SET:
      return zaSetPixFields(element, action, kSphereRows, Rows(kSphereRows));
    case CREATE:
      if (!zaMakePixGadget(element, action->argv[1], sphereObjectClass, &s->widget)) return 0;
      s->r = 1.0f;
      zaParseCreateArgs(element, action->argc - 2, action->argv + 2);
      return 1;
    case COPY:
      // A sphere is not copied: the copy, which still holds this sphere's
      // gadget, is removed again without touching it.
      if (auto* copy = static_cast<xsphere_type*>(action->data)) copy->widget = nullptr;
      return 0;
    case DELETE:
      if (zaDrawDisown(element)) DestroyGadget(GadgetOf(s));
      s->widget = nullptr;
      return 0;
    case XUPDATE:
      zk_convert(element, kSphereRows, Rows(kSphereRows), action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, s->script, s->value);
      return 0;
  }
}

int XShape(Element* element, Action* action) {
  xshape_type* s = static_cast<xshape_type*>(element);
  if (debug > 1) ActionHeader("XShape", element, action);
  switch (action->type) {
    case PROCESS:
      TakeSourcePath(s);
      return 0;
    case INIT:
    case RESET:
      return 0;
    case CREATE:
      return CreateShape(s, action);
    case SET:
      return SetShape(s, action);
    case COPY:
      return CopyShape(s, static_cast<xshape_type*>(action->data));
    case SHOW:
      for (int axis = 0; axis < 3; axis++) {
        static const char* const kNames[] = {"xpts", "ypts", "zpts"};
        if (Tables::ShowTable(action, kNames[axis], *Table(s, axis), 100)) return 1;
      }
      return 0;
    case DELETE:
      FreeShape(s);
      return 0;
    case DUMP:
      if (action->argc >= 1 && std::strcmp(action->argv[0], "post") == 0 && action->data) {
        FILE* fp = static_cast<FILE*>(action->data);
        Tables::DumpTable(fp, s, s->xpts, "xpts");
        Tables::DumpTable(fp, s, s->ypts, "ypts");
        Tables::DumpTable(fp, s, s->zpts, "zpts");
      }
      return 0;
    case XSHAPE_ADDPT:
      AddPoint(s, action);
      return 0;
    case XSHAPE_MOVEPT:
      MovePoint(s, action);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kShapeRows, Rows(kShapeRows), action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, s->script, s->value);
      return 0;
  }
}
