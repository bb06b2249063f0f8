// xvar: a Var gadget in the nearest draw element above, showing up to five
// values at one place. Its children shape[0], shape[1], ... (xshape
// elements) are the templates the gadget interpolates between; the values
// arrive by the messages VAL1 .. VAL5 and the gadget reads them in place.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/slot_read.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/msg.h"
#include "tables/olf/olf_struct.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "widgets/colorscale.h"
#include "widgets/pix.h"
#include "widgets/resources.h"
#include "widgets/templates.h"
#include "widgets/var.h"

// The pix fields every pix record begins with (pinned in place; the records
// extend element_type, which offsetof accepts with this compiler).
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(xvar_type, widget) == offsetof(xpix_type, widget), "xvar widget");
static_assert(offsetof(xvar_type, fg) == offsetof(xpix_type, fg), "xvar fg");
static_assert(offsetof(xvar_type, script) == offsetof(xpix_type, script), "xvar script");
static_assert(offsetof(xvar_type, tx) == offsetof(xpix_type, tx), "xvar tx");
static_assert(offsetof(xvar_type, value) == offsetof(xpix_type, value), "xvar value");
static_assert(offsetof(xvar_type, pixflags) == offsetof(xpix_type, pixflags), "xvar pixflags");

// ---- the templates, shared with xview --------------------------------------------------------

namespace {

void (*ScaleTableRoutine())(interpol_struct*, const char*, const char*) {
  static auto f = LibraryFunction<void (*)(interpol_struct*, const char*, const char*)>("scale_table");
  if (!f) ReportError("the table routine 'scale_table' is missing (is the olf library loaded?)\n");
  return f;
}

int Entries(const interpol_struct* t) { return t && t->table && t->xdivs >= 0 ? t->xdivs + 1 : 0; }

// A template's three tables hold at least n points.
bool HasRoom(const xshape_type* s, int n) {
  return Entries(s->xpts) >= n && Entries(s->ypts) >= n && Entries(s->zpts) >= n;
}

int LeadingInt(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }

// The first n corners of a square of half side h about the origin, counted
// from (-h, -h) with y first; a fifth point closes it.
void StoreSquare(xshape_type* s, double h, int n) {
  static const double kCorner[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int j = 0; j < n; j++) {
    s->xpts->table[j] = kCorner[j][0] * h;
    s->ypts->table[j] = kCorner[j][1] * h;
    s->zpts->table[j] = 0;
  }
  s->npts = n;
}

const KZconvert kSXConvert[] = {{"npts", "npts"}, {"drawmode", "drawmode"}};

void PushShape(xshape_type* s, const char* npts, const char* drawmode) {
  std::string n = "npts", nv = npts, d = "drawmode", dv = drawmode;
  char* words[] = {n.data(), nv.data(), d.data(), dv.data(), nullptr};
  kz_convert(s, kSXConvert, 2, 4, words);
}

}  // namespace

TemplateChildren::TemplateChildren(Element* parent) : child{}, count(0) {
  while (count < kMaxTemplates) {
    Element* c = GetChildElement(parent, "shape", count);
    // Only an xshape record has the fields read here.
    if (!c || !c->object || !c->object->type || std::strcmp(c->object->type, "xshape_type") != 0) break;
    child[count++] = static_cast<xshape_type*>(c);
  }
}

void MakeTemplateChildren(Element* parent) {
  static const char* const kCoords[2] = {"[-0.01,-0.01,0][-0.01,0.01,0][0.01,0.01,0][0.01,-0.01,0]",
                                         "[-0.5,-0.5,0][-0.5,0.5,0][0.5,0.5,0][0.5,-0.5,0]"};
  static const char* const kNames[2] = {"shape[0]", "shape[1]"};
  static const char* const kColours[2] = {"1", "63"};
  for (int i = 0; i < 2; i++) {
    const char* words[] = {"xshape", kNames[i], "-fg",     kColours[i], "-coords", kCoords[i], "-drawmode",
                           "FillPoly", "-pixflags", "v",   "-pixflags", "c",       nullptr};
    std::vector<std::string> copies(words, words + 12);
    std::vector<char*> argv;
    for (std::string& w : copies) argv.push_back(w.data());
    argv.push_back(nullptr);
    Action action{};
    action.name = const_cast<char*>("CREATE");
    action.type = CREATE;
    action.data = parent;
    action.argc = 12;
    action.argv = argv.data();
    Create("xshape", "shape", parent, &action, i);
  }
}

bool TemplateTable(varShape** shapes, int* count, int n) {
  if (*count == n && (*shapes || n == 0)) return true;
  auto* fresh = static_cast<varShape*>(std::calloc(static_cast<size_t>(n), sizeof(varShape)));
  if (!fresh) {
    ReportError("out of memory for %d template records\n", n);
    return false;
  }
  std::free(*shapes);
  *shapes = fresh;
  *count = n;
  return true;
}

void TemplateRecords(varShape* shapes, const TemplateChildren& children) {
  for (int i = 0; i < children.count; i++) {
    xshape_type* s = children.child[i];
    shapes[i].shape = reinterpret_cast<Widget>(s->widget);
    shapes[i].color = LeadingInt(s->fg);
    shapes[i].textcolor = LeadingInt(s->textcolor);
  }
}

void TemplateSpread(varShape* shapes, int n, int autolimits, const double* lo, const double* hi) {
  if (!autolimits || n <= 1 || !shapes) return;
  for (int i = 0; i < n; i++)
    for (int k = 0; k < 5; k++) shapes[i].value[k] = lo[k] + (hi[k] - lo[k]) * i / (n - 1);
}

bool ScaleTemplates(Element* parent, const char* value) {
  TemplateChildren children(parent);
  if (children.count == 0) return false;
  auto scale = ScaleTableRoutine();
  for (int i = 0; scale && i < children.count; i++)
    for (interpol_struct* t : {children.child[i]->xpts, children.child[i]->ypts, children.child[i]->zpts})
      if (t) scale(t, "sy", value);
  // Smaller templates would leave the larger ones they replace on screen.
  zaUpdateParentDraw(parent);
  return true;
}

// xvar and xview keep their template records at the same place.
static_assert(offsetof(xview_type, shapes) == offsetof(xvar_type, shapes), "template records");
static_assert(offsetof(xview_type, nshapes) == offsetof(xvar_type, nshapes), "template count");

namespace {

std::unordered_set<const Element*>& Watchers() {
  static std::unordered_set<const Element*> watchers;
  return watchers;
}

// The destroy callback of a template gadget; client data the owner, which
// is looked at only while it is alive.
void TemplateGone(Widget shape, XtPointer client, XtPointer) {
  auto* owner = static_cast<Element*>(client);
  if (!Watchers().count(owner)) return;
  auto* v = static_cast<xvar_type*>(owner);
  int n = 0;
  while (n < v->nshapes && v->shapes[n].shape != shape) n++;
  if (n == v->nshapes) return;
  v->nshapes = n;
  if (Widget w = reinterpret_cast<Widget>(v->widget)) ZaXtVaSetValues(w, XtNnshapes, n, nullptr);
}

}  // namespace

void WatchTemplates(Element* owner) {
  Watchers().insert(owner);
  auto* v = static_cast<xvar_type*>(owner);
  for (int i = 0; i < v->nshapes; i++)
    if (Widget s = v->shapes[i].shape) {
      XtRemoveCallback(s, XtNdestroyCallback, TemplateGone, owner);
      XtAddCallback(s, XtNdestroyCallback, TemplateGone, owner);
    }
}

void UnwatchTemplates(Element* owner) { Watchers().erase(owner); }

bool ApplyDisplayMode(Element* element, const char* field, const char* mode, const KZconvert* rows, int nrows) {
  // Columns in the order they go to the gadget.
  static const char* const kColumns[8] = {"morph_val",   "text_val",    "color_val",     "xoffset_val",
                                          "yoffset_val", "zoffset_val", "textcolor_val", "linethickness_val"};
  enum { kMorph = 0, kColor = 2 };
  bool on[8] = {};
  const char* box = nullptr;  // the drawing mode of the box squares
  bool unit = false;          // the unit squares of colorview
  if (std::strcmp(mode, "colorview") == 0) {
    on[kColor] = true;
    unit = true;
  } else if (std::strcmp(mode, "boxview") == 0) {
    on[kMorph] = true;
    box = "DrawLines";
  } else if (std::strcmp(mode, "fillboxview") == 0) {
    on[kMorph] = true;
    box = "FillPoly";
  } else if (std::strcmp(mode, "colorboxview") == 0) {
    on[kMorph] = on[kColor] = true;
    box = "FillPoly";
  }
  bool reshaped = false;
  for (int i = 0; i < 2 && (unit || box); i++) {
    auto* s = static_cast<xshape_type*>(GetChildElement(element, "shape", i));
    if (!s || !s->object || !s->object->type || std::strcmp(s->object->type, "xshape_type") != 0) continue;
    if (unit && s->xpts && s->xpts->xdivs > 3 && HasRoom(s, 4)) {
      StoreSquare(s, 0.5, 4);
      FreeString(s->drawmode);
      s->drawmode = CopyString("FillPoly");
      PushShape(s, "4", "FillPoly");
      reshaped = true;
    } else if (box && s->xpts && s->xpts->xdivs > 4 && HasRoom(s, 5)) {
      StoreSquare(s, i == 0 ? 0.01 : 0.5, 5);
      PushShape(s, "5", box);
      reshaped = true;
    }
  }
  for (int c = 0; c < 8; c++) {
    std::string f = kColumns[c], v = on[c] ? "1" : "0";
    char* words[] = {f.data(), v.data(), nullptr};
    kz_convert(element, rows, nrows, 2, words);
  }
  std::string f = field, v = mode;
  char* words[] = {f.data(), v.data(), nullptr};
  kz_convert(element, rows, nrows, 2, words);
  return reshaped;
}

namespace {

const KZconvert kXVarRows[] = {
    {"tx", XtNpixX},
    {"ty", XtNpixY},
    {"tz", XtNpixZ},
    {"varmode", XtNvarmode},
    {"viewmode", XtNvarmode},
    {"color_val", XtNvarColorVal},
    {"morph_val", XtNvarMorphVal},
    {"xoffset_val", XtNvarXOffsetVal},
    {"yoffset_val", XtNvarYOffsetVal},
    {"zoffset_val", XtNvarZOffsetVal},
    {"text_val", XtNvarTextVal},
    {"textcolor_val", XtNvarTextColorVal},
    {"linethickness_val", XtNvarLineThicknessVal},
};
constexpr int kXVarRowCount = static_cast<int>(sizeof kXVarRows / sizeof kXVarRows[0]);

constexpr int kValueMessages = 5;  // VAL1 .. VAL5 are types 0 .. 4

Widget Gadget(const xvar_type* v) { return reinterpret_cast<Widget>(v->widget); }

// The gadget sees the element's values, the colour scale and the columns
// every new gadget starts with.
void ConnectGadget(xvar_type* v, Widget gadget) {
  v->widget = reinterpret_cast<char*>(gadget);
  ZaXtVaSetValues(gadget, XtNcolorscale, ZaColorscale(), XtNncols, ZaNcolors(), XtNvarValues, v->values, nullptr);
  XtAddCallback(gadget, XtNcallback, zaCallbackFn, v);
}

void Spread(xvar_type* v) {
  TemplateSpread(v->shapes, v->nshapes, v->autolimits, v->value_min, v->value_max);
}

void Update(xvar_type* v) {
  if (Widget w = Gadget(v)) ZaUpdateVar(w);
}

int Reset(xvar_type* v) {
  TemplateChildren children(v);
  if (children.count == 0) return 0;
  if (!TemplateTable(&v->shapes, &v->nshapes, children.count)) return 0;
  TemplateRecords(v->shapes, children);
  Spread(v);
  WatchTemplates(v);
  if (Widget w = Gadget(v)) {
    ZaXtVaSetValues(w, XtNvarShapes, v->shapes, XtNnshapes, v->nshapes, XtNshapeflag, 1, nullptr);
    ZaProjectVar(w);
  }
  return 0;
}

int Set(xvar_type* v, Action* action) {
  Element* element = v;
  int argc = action->argc;
  char** argv = action->argv;
  if (zaSetPixFlags(element, argc, argv)) return 1;
  if (argc == 0) return 0;
  const char* field = argv[0];
  const char* value = argc > 1 ? argv[1] : "";
  if (std::strncmp(field, "shape[", 6) == 0) return 1;
  if (std::strcmp(field, "sizescale") == 0) {
    if (ScaleTemplates(v, value)) {
      if (Widget w = Gadget(v)) ZaProjectVar(w);
      return 0;
    }
  } else if (std::strncmp(field, "value", 5) == 0) {
    DirectSetElement(element, field, value);
    if (v->nshapes > 1) Spread(v);
    Update(v);
    return 1;
  } else if (std::strcmp(field, "varmode") == 0 || std::strcmp(field, "viewmode") == 0) {
    bool reshaped = ApplyDisplayMode(element, field, value, kXVarRows, kXVarRowCount);
    // A changed template is taken in only by a projection (its points and
    // drawing mode); the mode code alone often stays the same.
    if (Widget w = Gadget(v)) reshaped ? ZaProjectVar(w) : ZaUpdateVar(w);
    zaUpdateParentDraw(element);
    return 0;
  }
  kz_convert(element, kXVarRows, kXVarRowCount, argc, argv);
  Update(v);
  zaUpdateParentDraw(element);
  return 0;
}

int Create(xvar_type* v, Action* action) {
  Widget draw = zaFindParentDraw(v);
  if (!draw) return 0;
  v->autolimits = 1;
  PutOwnedText(&v->varmode, "colorboxview");
  v->color_val = 1;
  v->morph_val = 1;
  v->sizescale = 1.0;
  for (int k = 0; k < 5; k++) {
    v->value_min[k] = 0;
    v->value_max[k] = 1;
    v->values[k] = 0;
  }
  Widget gadget = XtVaCreateManagedWidget(action->argv[1], varObjectClass, draw, nullptr);
  ConnectGadget(v, gadget);
  ZaXtVaSetValues(gadget, XtNvarColorVal, 1, XtNvarMorphVal, 1, nullptr);
  zaDrawClaim(v);
  MakeTemplateChildren(v);
  zaParseCreateArgs(v, action->argc - 2, action->argv + 2);
  return 1;
}

// The copy gets a gadget of its own over its own values; its template
// records are built from its own template children at its next RESET.
int Copy(xvar_type* copy) {
  if (!copy) return 0;
  copy->widget = nullptr;
  copy->shapes = nullptr;
  copy->nshapes = 0;
  Widget draw = zaFindParentDraw(copy);
  if (!draw) return 0;
  Widget gadget = XtVaCreateManagedWidget(zaFullName(copy), varObjectClass, draw, nullptr);
  ConnectGadget(copy, gadget);
  ZaXtVaSetValues(gadget, XtNpixflags, copy->pixflags, nullptr);
  zaDrawClaim(copy);
  kz_convert_all(copy, kXVarRows, kXVarRowCount);
  return 1;
}

void Delete(xvar_type* v) {
  UnwatchTemplates(v);
  // A copy whose COPY never ran holds its source's gadget and records.
  if (zaDrawDisown(v)) {
    std::free(v->shapes);
    if (Widget w = Gadget(v)) XtDestroyWidget(w);
  }
  v->shapes = nullptr;
  v->nshapes = 0;
  v->widget = nullptr;
}

}  // namespace

int XVar(Element* element, Action* action) {
  xvar_type* v = static_cast<xvar_type*>(element);
  if (debug > 1) ActionHeader("XVar", element, action);
  switch (action->type) {
    case PROCESS:
      for (Msg* m : MsgsIn(element))
        if (m->type >= 0 && m->type < kValueMessages && HasSlots(m, 1)) ZaKeepSlotValue(m, 0, &v->values[m->type]);
      Update(v);
      return 0;
    case RESET:
      return Reset(v);
    case CREATE:
      return Create(v, action);
    case SET:
      return Set(v, action);
    case COPY:
      return Copy(static_cast<xvar_type*>(action->data));
    case DELETE:
      Delete(v);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(element, kXVarRows, kXVarRowCount, action->argc, action->argv);
      return 0;
    default:
      zaExecuteFunction(element, action, v->script, v->value);
      return 0;
  }
}
