// xcell: a model neuron shown through a Cell gadget. The compartments under
// a wildcard path become points, the messages between them links; on every
// step the incoming messages refill the colour (and diameter, position)
// tables and the cell is redrawn. A click reports the picked compartment's
// path to the element's script.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/draw/draw.h"
#include "gui/draw/draw_struct.h"
#include "gui/slot_read.h"
#include "gui/za.h"
#include "kernel/owned_text.h"
#include "kernel/element_watch.h"
#include "kernel/fields.h"
#include "kernel/kernel.h"
#include "kernel/library.h"
#include "kernel/wildcard.h"
#include "shell/debug.h"
#include "shell/errors.h"
#include "shell/shell.h"
#include "widgets/cell.h"
#include "widgets/colorscale.h"
#include "widgets/pix.h"
#include "widgets/resources.h"
#include "widgets/zacore.h"

// The tables are read and written in place, as the olf library lays them out.
static_assert(offsetof(interpol_struct, xmin) == 0);
static_assert(offsetof(interpol_struct, xmax) == 8);
static_assert(offsetof(interpol_struct, xdivs) == 16);
static_assert(offsetof(interpol_struct, dx) == 24);
static_assert(offsetof(interpol_struct, invdx) == 32);
static_assert(offsetof(interpol_struct, table) == 80);

namespace {

enum : int { COLOR_MSG = 0, DIAMETER_MSG = 1, POSITION_MSG = 2, COLDIA_MSG = 3, COLDIAPOS_MSG = 4 };

constexpr int kValueSize = 200;  // bytes of the picked compartment's path, terminator included
constexpr int kInitialPoints = 100;

const KZconvert kXCellRows[] = {
    {"tx", XtNpixX},          {"ty", XtNpixY},          {"tz", XtNpixZ},
    {"soma", XtNsoma},        {"colmin", XtNcolmin},    {"colmax", XtNcolmax},
    {"diamin", XtNdiamin},    {"diamax", XtNdiamax},    {"diarange", XtNdiarange},
    {"fatmin", XtNdiamin},    {"fatmax", XtNdiamax},    {"fatrange", XtNdiarange},
    {"cellmode", XtNcellmode},
};
constexpr int kXCellRowCount = static_cast<int>(sizeof kXCellRows / sizeof kXCellRows[0]);

constexpr const char* kTableFields = "xpts ypts zpts color dia";

xcell_type* Cell(Element* e) { return static_cast<xcell_type*>(e); }
Widget Gadget(const xcell_type* c) { return reinterpret_cast<Widget>(c->widget); }

// ---- the olf library's tables ------------------------------------------------------------------
// Tables are made and released through the olf library's counted ownership,
// so that scripts may share them with table elements.

using ReallocInterpolFn = interpol_struct* (*)(interpol_struct*, int);
using InterpolAssignFn = void (*)(interpol_struct**, interpol_struct*);
using SetTableFn = int (*)(Element*, int, char**, void*, const char*);

template <class F>
F TableRoutine(const char* name) {
  F f = LibraryFunction<F>(name);
  if (!f) ReportError("xcell: the interpolation-table routine '%s' is missing (is the olf library loaded?)\n", name);
  return f;
}

ReallocInterpolFn ReallocInterpol() {
  static ReallocInterpolFn f = TableRoutine<ReallocInterpolFn>("realloc_interpol");
  return f;
}
InterpolAssignFn AssignInterpol() {
  static InterpolAssignFn f = TableRoutine<InterpolAssignFn>("InterpolAssign");
  return f;
}
SetTableFn SetTableRoutine() {
  static SetTableFn f = TableRoutine<SetTableFn>("SetTable");
  return f;
}

int Entries(const interpol_struct* t) { return t && t->table ? t->xdivs + 1 : 0; }

// A table of divs + 1 zero entries over 0..1, holding the first entries of
// old (when given) and replacing it in *field.
bool MakeTable(interpol_struct** field, int divs) {
  ReallocInterpolFn make = ReallocInterpol();
  InterpolAssignFn assign = AssignInterpol();
  if (!make || !assign) return false;
  interpol_struct* t = make(nullptr, divs);
  if (!t) return false;
  t->xmin = 0;
  t->xmax = 1;
  t->dx = 1.0 / divs;
  t->invdx = divs;
  if (interpol_struct* old = *field) {
    int keep = Entries(old) < divs + 1 ? Entries(old) : divs + 1;
    for (int i = 0; i < keep; i++) t->table[i] = old->table[i];
  }
  assign(field, t);
  return true;
}

void DropTable(interpol_struct** field) {
  if (!*field) return;
  if (InterpolAssignFn assign = AssignInterpol()) assign(field, nullptr);
  *field = nullptr;
}

interpol_struct** Tables(xcell_type* c, int i) {
  interpol_struct** all[5] = {&c->xpts, &c->ypts, &c->zpts, &c->color, &c->dia};
  return all[i];
}

// An int array grown from `from` to `to` entries, the new ones zero.
bool GrowInts(int** array, int from, int to) {
  void* p = std::realloc(*array, static_cast<size_t>(to) * sizeof(int));
  if (!p) return false;
  *array = static_cast<int*>(p);
  for (int i = from; i < to; i++) (*array)[i] = 0;
  return true;
}

bool GrowNames(char*** names, int from, int to) {
  void* p = std::realloc(*names, static_cast<size_t>(to) * sizeof(char*));
  if (!p) return false;
  *names = static_cast<char**>(p);
  for (int i = from; i < to; i++) (*names)[i] = nullptr;
  return true;
}

// Every array the gadget reads, with the counts, in one setting.
void PushArrays(xcell_type* c) {
  Widget g = Gadget(c);
  if (!g) return;
  ZaXtVaSetValues(g, XtNxpts, c->xpts->table, XtNypts, c->ypts->table, XtNzpts, c->zpts->table, XtNcolor,
                  c->color->table, XtNdia, c->dia->table, XtNnames, c->names, XtNfromlist, c->fromlist, XtNtolist,
                  c->tolist, XtNshapelist, c->shapelist, XtNnpts, c->npts, XtNnlist, c->nlist, nullptr);
}

// After a script replaced or resized a table: every table keeps at least
// the entries the gadget may read, and the gadget gets the new arrays.
void CheckTables(xcell_type* c) {
  for (int i = 0; i < 5; i++) {
    interpol_struct** t = Tables(c, i);
    if (Entries(*t) < c->allocated_interps) MakeTable(t, c->allocated_interps - 1);
  }
  PushArrays(c);
}

// ---- ranges ---------------------------------------------------------------------------------

// A float as ftoa writes it, into a buffer of the caller's.
void FloatText(char* buffer, size_t size, float v) {
  double x = v;
  std::snprintf(buffer, size, std::fabs(x) < 1e-5 ? "%e" : "%f", x);
}

// The two range fields' new values sent to the gadget.
void PushRange(Element* element, const char* lo_name, const char* hi_name, float lo, float hi) {
  char lo_text[64], hi_text[64], lo_field[16], hi_field[16];
  FloatText(lo_text, sizeof lo_text, lo);
  FloatText(hi_text, sizeof hi_text, hi);
  std::snprintf(lo_field, sizeof lo_field, "%s", lo_name);
  std::snprintf(hi_field, sizeof hi_field, "%s", hi_name);
  char* words[5] = {lo_field, lo_text, hi_field, hi_text, nullptr};
  kz_convert(element, kXCellRows, kXCellRowCount, 4, words);
}

void AutoDiameters(xcell_type* c) {
  if (get_extrema(&c->diamin, &c->diamax, c->dia->table, c->npts, c->autodia))
    PushRange(c, "diamin", "diamax", c->diamin, c->diamax);
}

// ---- links ---------------------------------------------------------------------------------

// The compartment's diameter field, float or double as it is declared; 0
// when it has none.
double Diameter(Element* e) {
  if (!e->object || !e->object->type) return 0;
  FieldInfo info{};
  char* adr = CalculateAddress(reinterpret_cast<char*>(e), e->object->type, "dia", &info);
  if (!adr || !info.type) return 0;
  if (std::strcmp(info.type, "double") == 0) return *reinterpret_cast<double*>(adr);
  if (std::strcmp(info.type, "float") == 0) return *reinterpret_cast<float*>(adr);
  return 0;
}

bool HasField(Element* e, const char* field) {
  if (!e || !e->object || !e->object->type) return false;
  FieldInfo info{};
  if (CalculateAddress(reinterpret_cast<char*>(e), e->object->type, field, &info)) return true;
  return GetExtField(e, field) != nullptr;
}

// Room for n points in every table and array (grown in steps of 100), the
// gadget told of the new arrays. False when memory runs out.
bool MakeRoom(xcell_type* c, int n) {
  if (n <= c->allocated_pts) return true;
  int g = (n / 100 + 1) * 100;
  for (int i = 0; i < 5; i++)
    if (!MakeTable(Tables(c, i), g)) return false;
  int old = c->allocated_pts;
  if (!GrowInts(&c->fieldref, old, g) || !GrowNames(&c->names, old, g) || !GrowInts(&c->fromlist, old, g) ||
      !GrowInts(&c->tolist, old, g) || !GrowInts(&c->shapelist, old, g))
    return false;
  for (int i = old; i < g; i++) c->fieldref[i] = i;
  c->allocated_pts = g;
  c->allocated_interps = g + 1;
  return true;
}

void AddColorMessages(xcell_type* c, const char* source) {
  std::string dst = Pathname(c);
  std::vector<std::string> words = {"set_cell_field", source, dst, "COLOR", c->field};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  do_add_msg(5, argv.data());
}

bool IsAncestorOrSelf(Element* ancestor, Element* e) {
  for (; e; e = e->parent)
    if (e == ancestor) return true;
  return false;
}

void StoreText(char** field, const char* text) {
  PutOwnedText(field, text);
}

// Per element, the elements its points and its colour messages were made
// from. Deleting one of them removes its messages but leaves the points,
// the names and the message-to-point map as they were: the element sees
// it through these and makes them again.
struct CellWatch {
  ElementListWatch compartments;
  ElementListWatch sources;
};

std::unordered_map<const Element*, CellWatch>& Watches() {
  static std::unordered_map<const Element*, CellWatch> watches;
  return watches;
}

void WatchCompartments(xcell_type* c, std::vector<Element*>& compts) {
  ElementList list{static_cast<int>(compts.size()), static_cast<int>(compts.size()), compts.data()};
  Watches()[c].compartments.Watch(&list);
}

// The elements of class "membrane" that the path gives, in its order.
// *matched: whether the path gave any element at all.
std::vector<Element*> Compartments(const char* path, bool* matched) {
  std::vector<Element*> compts;
  ElementList* list = WildcardGetElement(path, 0);
  *matched = list->count > 0;
  int membrane = ClassID("membrane");
  for (int i = 0; i < list->count; i++) {
    Element* e = list->elements[i];
    if (membrane != 0 && CheckClass(e, membrane)) compts.push_back(e);
  }
  FreeElementList(list);
  return compts;
}

}  // namespace

// ---- range search --------------------------------------------------------------------------

int get_extrema(float* min, float* max, const double* values, int n, int mode) {
  if (!values || n < 1) return 0;
  float lo, hi;
  if (mode == 1 || mode == 3) {
    lo = hi = static_cast<float>(values[0]);
  } else if (mode == 2) {
    lo = *min;
    hi = *max;
  } else {
    return 0;
  }
  for (int i = 0; i < n; i++) {
    float f = static_cast<float>(values[i]);
    if (f < lo)
      lo = f;
    else if (f > hi)
      hi = f;
  }
  if (std::fabs(lo - hi) < 1e-15) return 0;
  if (std::fabs(lo - *min) < 1e-15 && std::fabs(hi - *max) < 1e-15) return 0;
  *min = lo;
  *max = hi;
  return 1;
}

// ---- points and links from the path --------------------------------------------------------

int zaSetCellPath(Element* element, const char* text) {
  xcell_type* c = Cell(element);
  Widget gadget = Gadget(c);
  c->npts = 0;
  const char* path = c->path ? c->path : "";
  Watches()[c].compartments.Clear();
  bool matched = false;
  std::vector<Element*> compts = Compartments(path, &matched);
  if (!matched) {
    std::fprintf(stderr, "Error in zaSetCellPath (xcell): couldnt parse path %s\n", path);
    if (path[0] != '/') std::fprintf(stderr, "Note: Use absolute path names for the path field\n");
    return 0;
  }
  if (compts.empty()) {
    std::printf("Error in zaSetCellPath (xcell): No elements found for this path (%s)\n", path);
    return 0;
  }
  int n = static_cast<int>(compts.size());
  bool grown = n > c->allocated_pts;
  if (!MakeRoom(c, n)) {
    ReportError("xcell %s: out of memory for %d compartments\n", Pathname(c), n);
    return 0;
  }
  c->npts = n;
  if (gadget) {
    if (grown)
      PushArrays(c);
    else
      ZaXtVaSetValues(gadget, XtNnpts, n, nullptr);
  }

  // Names, and each compartment's index by its address.
  ZaHashTable index{2L * n, nullptr};
  std::vector<ZaHashEntry> slots(static_cast<size_t>(index.size));
  index.slots = slots.data();
  for (int i = 0; i < n; i++) {
    c->fieldref[i] = i;
    StoreText(&c->names[i], Pathname(compts[static_cast<size_t>(i)]));
    ZaHashEntry entry{reinterpret_cast<intptr_t>(compts[static_cast<size_t>(i)]), i};
    za_hash_enter(&entry, &index);
  }
  double *x = c->xpts->table, *y = c->ypts->table, *z = c->zpts->table, *dia = c->dia->table;
  for (int i = 0; i < n; i++) {
    Element* e = compts[static_cast<size_t>(i)];
    x[i] = e->x;
    y[i] = e->y;
    z[i] = e->z;
    dia[i] = Diameter(e);
  }

  if (n == 1)
    c->soma = 0;
  else if (c->soma == -1)
    c->soma = ZaCellFindSoma(dia, n);

  // Cross connections between the sibling branches of symmetric
  // compartments (type 5) are no part of the tree.
  object_type* base = BaseObject(compts[0]);
  bool symmetric = base && base->name && std::strcmp(base->name, "symcompartment") == 0;
  std::vector<std::vector<int>> sources(static_cast<size_t>(n));
  for (int m = 0; m < n; m++) {
    for (Msg* msg : MsgsIn(compts[static_cast<size_t>(m)])) {
      if (symmetric && msg->type == 5) continue;
      ZaHashEntry* hit = za_hash_find(reinterpret_cast<intptr_t>(msg->src), &index);
      if (hit) sources[static_cast<size_t>(m)].push_back(static_cast<int>(hit->value));
    }
  }
  int mode = c->cellmode && c->cellmode[0] == 'm' ? ZaCELL_MIDDLE_COORDS : ZaCELL_END_COORDS;
  int nlist = ZaCellMakeLinks(n, sources, c->soma, mode, c->fromlist, c->tolist, c->shapelist, c->allocated_pts);
  if (nlist < 0) {
    std::printf("Warning: cell path %s is looped\n", text ? text : "");
    c->npts = 0;
    c->nlist = 0;
    // The gadget must not draw the half-built links.
    if (gadget) ZaXtVaSetValues(gadget, XtNnpts, 0, XtNnlist, 0, nullptr);
    return 0;
  }
  c->nlist = nlist;
  if (gadget) ZaXtVaSetValues(gadget, XtNnpts, c->npts, XtNnlist, c->nlist, XtNsoma, c->soma, nullptr);
  WatchCompartments(c, compts);
  if (c->fieldpath && c->fieldpath[0]) zaSetCellField(c);
  return 1;
}

void zaSetCellField(Element* element) {
  xcell_type* c = Cell(element);
  if (c->npts < 1 || !c->field || !c->field[0]) return;
  DeleteAllMsgsByType(c, COLOR_MSG);
  Watches()[c].sources.Clear();
  const char* path = c->path ? c->path : "";
  if (c->fieldpath && c->fieldpath[0]) {
    std::string src = std::string(path) + "/" + c->fieldpath;
    ElementList* list = WildcardGetElement(src.c_str(), 0);
    if (list->count == 0 || !HasField(list->elements[0], c->field)) {
      FreeElementList(list);
      return;
    }
    AddColorMessages(c, src.c_str());
    Watches()[c].sources.Watch(list);
    ElementList* cells = WildcardGetElement(path, 0);
    c->nfield = list->count;
    if (list->count > cells->count) {
      std::printf("Warning: path %s/%s has more elements than cellpath %s\n", path, c->fieldpath, path);
    } else if (list->count < cells->count) {
      // Several field elements may sit in one compartment: each search
      // starts where the last one found its compartment.
      int pos = 0;
      for (int j = 0; j < list->count && j < c->allocated_pts; j++) {
        for (; pos < c->npts; pos++) {
          if (pos >= cells->count) break;
          if (IsAncestorOrSelf(cells->elements[pos], list->elements[j])) {
            c->fieldref[j] = pos;
            break;
          }
        }
      }
    }
    FreeElementList(cells);
    FreeElementList(list);
    return;
  }
  ElementList* list = WildcardGetElement(path, 0);
  bool has = list->count > 0 && HasField(list->elements[0], c->field);
  if (has) Watches()[c].sources.Watch(list);
  FreeElementList(list);
  if (!has) return;
  AddColorMessages(c, path);
  c->nfield = c->npts;
}

// ---- the handler --------------------------------------------------------------------------

namespace {

void FreeCell(xcell_type* c);

int CreateCell(xcell_type* c, Action* action) {
  Widget draw = zaFindParentDraw(c);
  if (!draw) return 0;
  c->value = static_cast<char*>(std::calloc(kValueSize, 1));
  bool ok = c->value != nullptr;
  for (int i = 0; i < 5 && ok; i++) ok = MakeTable(Tables(c, i), kInitialPoints);
  c->fieldref = static_cast<int*>(std::calloc(kInitialPoints, sizeof(int)));
  c->fromlist = static_cast<int*>(std::calloc(kInitialPoints, sizeof(int)));
  c->tolist = static_cast<int*>(std::calloc(kInitialPoints, sizeof(int)));
  c->shapelist = static_cast<int*>(std::calloc(kInitialPoints, sizeof(int)));
  c->names = static_cast<char**>(std::calloc(kInitialPoints, sizeof(char*)));
  ok = ok && c->fieldref && c->fromlist && c->tolist && c->shapelist && c->names;
  c->allocated_pts = kInitialPoints;
  c->allocated_interps = kInitialPoints + 1;
  c->npts = 0;
  c->nlist = 0;
  c->nfield = 0;
  c->soma = -1;
  c->autodia = 1;
  c->diarange = -20;
  PutOwnedText(&c->cellmode, "endcoords");
  if (!ok) {
    ReportError("xcell %s: out of memory\n", Pathname(c));
    FreeCell(c);
    return 0;
  }
  for (int i = 0; i < kInitialPoints; i++) c->fieldref[i] = i;
  Widget gadget = XtVaCreateManagedWidget(action->argv[1], cellObjectClass, draw, nullptr);
  c->widget = reinterpret_cast<char*>(gadget);
  ZaXtVaSetValues(gadget, XtNxpts, c->xpts->table, XtNypts, c->ypts->table, XtNzpts, c->zpts->table, XtNcolor,
                  c->color->table, XtNdia, c->dia->table, XtNnames, c->names, XtNfromlist, c->fromlist, XtNtolist,
                  c->tolist, XtNshapelist, c->shapelist, XtNcolorscale, ZaColorscale(), XtNncols, ZaNcolors(),
                  XtNnpts, c->npts, XtNnlist, c->nlist, nullptr);
  XtAddCallback(gadget, XtNcallback, zaCallbackFn, c);
  zaParseCreateArgs(c, action->argc - 2, action->argv + 2);
  return 1;
}

// Frees what the element owns; a failed CREATE leaves some of it null.
void FreeCell(xcell_type* c) {
  std::free(c->value);
  c->value = nullptr;
  for (int i = 0; i < 5; i++) DropTable(Tables(c, i));
  if (c->names)
    for (int i = 0; i < c->allocated_pts; i++) FreeString(c->names[i]);
  for (int** a : {&c->fieldref, &c->fromlist, &c->tolist, &c->shapelist}) {
    std::free(*a);
    *a = nullptr;
  }
  std::free(c->names);
  c->names = nullptr;
  c->npts = c->nlist = c->nfield = 0;
  c->allocated_pts = 0;
  c->allocated_interps = 0;
}

// After one of the compartments or colour sources was deleted, the cell is
// made again from its path as setting the path makes it, and its colour
// messages as setting the field makes them: the remaining messages then
// colour their own points and all of them arrive every step. The soma stays
// the compartment it was; when that one is gone, it is looked for again.
// True when it rebuilt.
bool RebuildAfterDeletion(xcell_type* c) {
  auto w = Watches().find(c);
  if (w == Watches().end()) return false;
  bool compartments = w->second.compartments.Holds();
  if (w->second.sources.Holds() && compartments) return false;
  Widget gadget = Gadget(c);
  const char* path = c->path ? c->path : "";
  if (c->soma >= 0 && c->npts > 1) {
    std::string soma = c->soma < c->npts && c->names && c->names[c->soma] ? c->names[c->soma] : "";
    bool matched = false;
    std::vector<Element*> now = Compartments(path, &matched);
    c->soma = -1;
    for (size_t i = 0; i < now.size() && !soma.empty(); i++)
      if (soma == Pathname(now[i])) c->soma = static_cast<int>(i);
  }
  if (!zaSetCellPath(c, path)) {
    // Nothing left to show: the gadget draws no stale points.
    w = Watches().find(c);
    if (w != Watches().end()) w->second.sources.Clear();
    c->nlist = 0;
    if (gadget) ZaXtVaSetValues(gadget, XtNnpts, 0, XtNnlist, 0, nullptr);
    return true;
  }
  if (!c->fieldpath || !c->fieldpath[0]) zaSetCellField(c);
  if (c->autodia != 0) AutoDiameters(c);
  if (gadget) ZaProjectAndDrawPix(gadget, 1);
  return true;
}

// One step: the message values into the tables, then the redraws the
// messages call for. The counter runs over the messages of types 0-4 in
// chain order.
void ProcessCell(xcell_type* c) {
  RebuildAfterDeletion(c);
  if (c->npts < 1 || !c->xpts || !c->ypts || !c->zpts || !c->color || !c->dia) return;
  Widget gadget = Gadget(c);
  double *x = c->xpts->table, *y = c->ypts->table, *z = c->zpts->table;
  double *col = c->color->table, *dia = c->dia->table;
  const int ncol = Entries(c->color), ndia = Entries(c->dia);
  const int npos = std::min(std::min(Entries(c->xpts), Entries(c->ypts)), Entries(c->zpts));
  const int nref = c->allocated_pts, npts = c->npts, nfield = c->nfield;
  int i = 0;
  for (Msg* m : MsgsIn(c)) {
    switch (m->type) {
      case COLOR_MSG:
        if (i < nref && HasSlots(m, 1)) {
          int k = c->fieldref[i];
          if (k >= 0 && k < ncol) ZaKeepSlotValue(m, 0, &col[k]);
        }
        if (++i == nfield) ZaUpdateCell(gadget);
        break;
      case DIAMETER_MSG:
        if (i < ndia && HasSlots(m, 1)) ZaKeepSlotValue(m, 0, &dia[i]);
        if (++i == npts) ZaUpdateCell(gadget);
        break;
      case POSITION_MSG:
        if (i < npos && HasSlots(m, 3)) {
          ZaKeepSlotValue(m, 0, &x[i]);
          ZaKeepSlotValue(m, 1, &y[i]);
          ZaKeepSlotValue(m, 2, &z[i]);
        }
        if (++i == npts) ZaProjectAndDrawPix(gadget, 1);
        break;
      case COLDIA_MSG:
        if (i < ncol && i < ndia && HasSlots(m, 2)) {
          ZaKeepSlotValue(m, 0, &col[i]);
          ZaKeepSlotValue(m, 1, &dia[i]);
        }
        if (++i == npts) ZaUpdateCell(gadget);
        break;
      case COLDIAPOS_MSG:
        if (i < ncol && i < ndia && i < npos && HasSlots(m, 5)) {
          ZaKeepSlotValue(m, 0, &col[i]);
          ZaKeepSlotValue(m, 1, &dia[i]);
          ZaKeepSlotValue(m, 2, &x[i]);
          ZaKeepSlotValue(m, 3, &y[i]);
          ZaKeepSlotValue(m, 4, &z[i]);
        }
        if (++i == npts) ZaProjectAndDrawPix(gadget, 1);
        break;
      default:
        break;
    }
  }
  int n = std::min(npts, std::min(ndia, ncol));
  if (get_extrema(&c->diamin, &c->diamax, dia, n, c->autodia)) PushRange(c, "diamin", "diamax", c->diamin, c->diamax);
  if (get_extrema(&c->colmin, &c->colmax, col, n, c->autocol)) PushRange(c, "colmin", "colmax", c->colmin, c->colmax);
}

// The first letter of an auto-range mode; -1 for none of them.
int AutoMode(const char* text) {
  switch (text ? text[0] : '\0') {
    case '0': case 'f': case 'F': return 0;
    case '1': case 's': case 'S': return 1;
    case '2': case 't': case 'T': return 2;
    case '3': case 'c': case 'C': return 3;
    default: return -1;
  }
}

int SetCell(xcell_type* c, Action* action) {
  int argc = action->argc;
  char** argv = action->argv;
  if (argc == 0) return 0;
  if (zaSetPixFlags(c, argc, argv)) return 1;
  if (argc < 2) return 0;
  const char* field = argv[0];
  const char* value = argv[1] ? argv[1] : "";
  Widget gadget = Gadget(c);
  if (SetTableFn set_table = SetTableRoutine()) {
    char* words[3] = {argv[0], argv[1], nullptr};
    if (set_table(c, 2, words, action->data, kTableFields)) {
      CheckTables(c);
      return 1;
    }
  }
  if (field[0] && std::strncmp(field + 1, "pts->table", 10) == 0) {
    DirectSetElement(c, field, value);
    if (gadget) ZaProjectAndDrawPix(gadget, 0);
    return 1;
  }
  if (std::strcmp(field, "path") == 0) {
    StoreText(&c->path, value);
    if (!zaSetCellPath(c, value)) return 0;
    if (c->autodia != 0) AutoDiameters(c);
    if (gadget) ZaProjectAndDrawPix(gadget, 1);
    return 1;
  }
  if (std::strcmp(field, "autocol") == 0 || std::strcmp(field, "autodia") == 0) {
    int mode = AutoMode(value);
    if (mode < 0) {
      std::printf("Warning: option %s for %s unknown. Ignoring.\n", value, field);
      return 1;
    }
    if (field[4] == 'c') {
      c->autocol = mode;
    } else {
      c->autodia = mode;
      if (mode != 0 && c->npts > 0) AutoDiameters(c);
    }
    return 1;
  }
  if (std::strcmp(field, "field") == 0 || std::strcmp(field, "colfield") == 0) {
    if (!value[0]) {
      std::printf("Error in setting cell %s field to null \n", c->name ? c->name : "");
      return 1;
    }
    StoreText(&c->field, value);
    if (c->npts > 0) zaSetCellField(c);
    return 1;
  }
  if (std::strcmp(field, "fieldpath") == 0) {
    StoreText(&c->fieldpath, value);
    if (c->npts > 0) zaSetCellField(c);
    return 1;
  }
  if (std::strcmp(field, "npts") == 0 || std::strcmp(field, "nlist") == 0) {
    std::printf("Warning: %s on %s is a protected field. Value not changed\n", field, c->name ? c->name : "");
    return 1;
  }
  if (std::strcmp(field, "value") == 0) {
    // The picked path lives in the element's own buffer; a text set by a
    // script is kept there too, cut to its size.
    if (c->value) std::snprintf(c->value, kValueSize, "%s", value);
    return 1;
  }
  kz_convert(c, kXCellRows, kXCellRowCount, argc, argv);
  return 0;
}

bool IsInterfaceAction(int type) { return type >= B1DOWN && type <= ZACOMMAND; }

}  // namespace

int XCell(Element* element, Action* action) {
  xcell_type* c = Cell(element);
  if (debug > 1) ActionHeader("XCell", element, action);
  switch (action->type) {
    case CREATE:
      return CreateCell(c, action);
    case RESET:
      if (!c->path || std::strlen(c->path) <= 1 || !c->widget) return 0;
      if (RebuildAfterDeletion(c)) return 0;
      if (c->npts == 0) {
        if (!zaSetCellPath(c, c->path)) return 0;
        if (c->nfield == 0) zaSetCellField(c);
        ZaProjectAndDrawPix(Gadget(c), 1);
      } else if (c->nfield == 0) {
        zaSetCellField(c);
        ZaProjectAndDrawPix(Gadget(c), 1);
      }
      return 0;
    case PROCESS:
      ProcessCell(c);
      return 0;
    case SET:
      return SetCell(c, action);
    case DELETE:
      Watches().erase(c);
      if (!c->widget) return 0;
      XtDestroyWidget(Gadget(c));
      c->widget = nullptr;
      FreeCell(c);
      return 0;
    case XUPDATE:
      if (action->argc >= 1) zk_convert(c, kXCellRows, kXCellRowCount, action->argc, action->argv);
      return 0;
    case COPY: {
      // The kernel's copy holds the element's gadget, tables and arrays: a
      // copy is refused (answer 0), and the copy, which the kernel deletes
      // again, must not take them with it.
      xcell_type* copy = static_cast<xcell_type*>(static_cast<Element*>(action->data));
      if (copy && copy != c) {
        copy->widget = nullptr;
        copy->value = nullptr;
        for (int i = 0; i < 5; i++) *Tables(copy, i) = nullptr;
        copy->names = nullptr;
        copy->fromlist = copy->tolist = copy->shapelist = copy->fieldref = nullptr;
        copy->npts = copy->nlist = copy->nfield = 0;
        copy->allocated_pts = copy->allocated_interps = 0;
      }
      return 0;
    }
    default: {
      // A pick names a compartment that is still there.
      if (IsInterfaceAction(action->type)) RebuildAfterDeletion(c);
      if (c->value) {
        c->value[0] = '\0';
        const ZaEventInfo* info = IsInterfaceAction(action->type) ? static_cast<ZaEventInfo*>(action->data) : nullptr;
        if (info && info->has_item && info->item >= 0 && info->item < c->npts && c->names &&
            c->names[info->item])
          std::snprintf(c->value, kValueSize, "%s", c->names[info->item]);
      }
      zaExecuteFunction(element, action, c->script, c->value ? c->value : "");
      return 0;
    }
  }
}
